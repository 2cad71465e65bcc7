// The editor's edit fields; what they accept is the hardpoints' own rule.
#pragma once

#include <array>
#include <iterator>

#include "editor/control_ids.h"
#include "hardpoints/name_rules.h"
#include "hardpoints/number_text.h"
#include "hardpoints/orientation.h"

// The number fields, one a value in EditorValues order.
inline constexpr int kNumberFieldIds[] = {IDC_X, IDC_Y, IDC_Z, IDC_YAW, IDC_PITCH, IDC_ROLL};
static_assert(std::size(kNumberFieldIds) == EditorValues::kCount);

// Every edit field: the name, then the numbers.
inline constexpr auto kFieldIds = [] {
  std::array<int, 1 + std::size(kNumberFieldIds)> ids{IDC_NAME};
  for (std::size_t i = 0; i < std::size(kNumberFieldIds); ++i) ids[i + 1] = kNumberFieldIds[i];
  return ids;
}();
