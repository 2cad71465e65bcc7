// What the hardpoints tests share beyond the test support library: floats
// with awkward bit patterns.
#pragma once

#include <cstdint>

#include "hardpoints/matrix4.h"
#include "testing/case_name.h"
#include "testing/iff_bytes.h"
#include "testing/scratch_dir.h"

namespace test_mesh {

using namespace test_support;

// Twelve distinct floats with awkward bit patterns (-0, NaN payloads,
// subnormals, infinities), shifted by `seed` so records differ.
FileFloats OddFloats(std::uint32_t seed = 0);
bool SameBits(const FileFloats& a, const FileFloats& b);

}  // namespace test_mesh
