/*
 * Matches typed text exactly against the known words, and reads a scale that is no preset as a
 * number; whatever fits neither gives nullopt. Axis letters pass in either case, while "none" and
 * the unit names must be lower case.
 */
#include "model/placement_text.h"

#include <charconv>
#include <cmath>

std::optional<ModelUp> ModelUpFromText(std::string_view text) {
  if (text == "y" || text == "Y") return ModelUp::Y;
  if (text == "z" || text == "Z") return ModelUp::Z;
  return std::nullopt;
}

std::optional<ModelMirror> ModelMirrorFromText(std::string_view text) {
  if (text == "none") return ModelMirror::None;
  if (text == "x" || text == "X") return ModelMirror::X;
  if (text == "y" || text == "Y") return ModelMirror::Y;
  if (text == "z" || text == "Z") return ModelMirror::Z;
  return std::nullopt;
}

std::optional<double> ModelScaleFromText(std::string_view text) {
  if (text == "m") return kScaleMetres;
  if (text == "cm") return kScaleCentimetres;
  if (text == "in") return kScaleInches;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it can't use, so the end is checked too: "2.5cm" reads
  // 2.5, stops at "c" and is refused.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // A scale so small or large that a model's float positions overflow or
  // vanish is no unit.
  if (!std::isfinite(value) || !(value >= 1e-9) || value > 1e9) return std::nullopt;
  return value;
}
