/*
 * Turns the texts of the three options into one placement. Each recognised value overwrites a
 * field of a default ModelPlacement, so an option not given keeps that field's default. A scale is
 * one of three unit names or a number that must be read to its last character.
 */
#include "cli/placement_options.h"

#include <charconv>
#include <cmath>

#include "cli/message_text.h"
#include "cli/number_arg.h"

Result<ModelPlacement> ReadPlacement(const PlacementOptions& options) {
  ModelPlacement placement;
  if (options.up == "z") placement.up = ModelUp::Z;
  if (options.mirror == "x") placement.mirror = ModelMirror::X;
  if (options.mirror == "y") placement.mirror = ModelMirror::Y;
  if (options.mirror == "z") placement.mirror = ModelMirror::Z;
  const std::string& scale = options.scale;
  if (scale == "m") {
    placement.scale = kScaleMetres;
  } else if (scale == "cm") {
    placement.scale = kScaleCentimetres;
  } else if (scale == "in") {
    placement.scale = kScaleInches;
  } else if (!scale.empty()) {
    // In double, as the presets are: a scale is no stored float.
    std::string_view digits = scale;
    // from_chars accepts no leading plus, so +2.5 is parsed as 2.5.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character it cannot use: 2x would give 2 with end short of the
    // text's end. It also reads inf and nan, hence the finite test.
    if (!IsDecimalNumber(scale) || error != std::errc() || end != digits.data() + digits.size() ||
        !std::isfinite(value) || !(value > 0))
      return Failure{"--scale needs a number above 0, or m, cm or in, not " + Quoted(scale)};
    placement.scale = value;
  }
  return placement;
}
