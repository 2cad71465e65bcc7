// A hardpoint's mirror image across a plane through the origin, for the
// other side of a symmetric ship.
#pragma once

#include "hardpoints/matrix4.h"

enum class MirrorPlane { YZ, XZ, XY };  // X, Y or Z changes sign

// Position reflected, orientation conjugated by the reflection, so the result
// is still a rotation: a mount on the left facing outward becomes one on the
// right facing outward. Only sign bits change, so mirroring twice gives back
// every float bit for bit (NaN payloads included).
FileFloats MirrorFloats(const FileFloats& floats, MirrorPlane plane);
