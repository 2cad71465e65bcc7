// An independent reading of IFF bytes, written without the image so that it
// can judge what the image and the document produce.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "iff/iff_image.h"

struct CheckedElement {
  bool isForm = false;
  IffTag id = 0;                // "FORM" for a FORM
  IffTag type = 0;              // a FORM's type
  std::int32_t dataOffset = 0;  // a chunk's data, or a FORM's first child
  std::int32_t length = 0;      // the stored length
  std::vector<CheckedElement> children;
};

// Parses bytes as our writer lays them out: every length even and >= 0, every
// FORM at least 4 long and at most 31 deep, every element inside its parent,
// the elements of each level filling it exactly. False when any rule fails.
bool ParseWrittenIff(std::span<const std::uint8_t> bytes, std::vector<CheckedElement>& top);

// The data of each element of the first FORM "HARD" directly inside the first
// top-level FORM "DETA", found the way the loader steps (an odd length is
// followed by a pad byte). False when the bytes are too broken to say.
struct ChunkData {
  std::int32_t offset, length;
};
bool LocateHardpointChunks(std::span<const std::uint8_t> bytes, std::vector<ChunkData>& chunks);

std::int32_t ReadBigEndian32(std::span<const std::uint8_t> bytes, std::int64_t offset);
