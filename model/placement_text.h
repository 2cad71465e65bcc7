// A placement's parts as people type them, on the command line and in the
// editors' settings: the up axis "y" or "z", the mirror "none", "x", "y" or
// "z", and the scale as a preset ("m", "cm", "in") or a number.
#pragma once

#include <optional>
#include <string_view>

#include "model/model_mesh.h"

std::optional<ModelUp> ModelUpFromText(std::string_view text);
std::optional<ModelMirror> ModelMirrorFromText(std::string_view text);
// A positive finite number from 1e-9 to 1e9, or a preset.
std::optional<double> ModelScaleFromText(std::string_view text);
