// Turning a hardpoint onto a surface: its forward axis (the convention of
// forward_axis.h) along the surface's outward normal, its up axis as near as
// it can stay to where it pointed. The turn is built as a frame in double,
// rounded to floats and read back as yaw, pitch and roll through
// ValuesFromTransform, so the values are what the fields show and
// TransformFromValues rebuilds, bit for bit, as for typing.
#pragma once

#include <optional>

#include "hardpoints/forward_axis.h"
#include "hardpoints/hardpoint_table.h"

// The axis that counts as up beside forward: +Y (row 1), or +Z (row 2) when
// forward is along Y.
int UpRowFor(ForwardAxis forward);

// now with its yaw, pitch and roll turned so that forward points along
// normal (any length but zero); its position as it is. nullopt when normal
// is zero or not finite, or the values are not finite.
std::optional<EditorValues> AlignToNormal(const EditorValues& now, const double normal[3],
                                          ForwardAxis forward);
