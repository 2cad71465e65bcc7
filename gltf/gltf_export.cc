// Writing the table as glTF. The JSON is made here as text, straight into
// one string, rather than as a JSON tree: a table of 172,000 records makes
// twice as many nodes, and the tree would cost many times the text.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "gltf/gltf_detail.h"
#include "gltf/hardpoint_gltf.h"
#include "hardpoints/utf.h"

using namespace gltf_detail;

namespace {

// Writes exactly the given number of digits, highest first, with leading zeros: 10 in two digits
// is "0a".
void PutHex(std::string& out, unsigned value, int digits) {
  for (int k = digits - 1; k >= 0; --k) out += "0123456789abcdef"[(value >> (4 * k)) & 15];
}

// A JSON string of UTF-8 text.
void PutString(std::string& out, std::string_view utf8) {
  out += '"';
  for (char c : utf8) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      out += "\\u00";
      PutHex(out, u, 2);
    } else {
      out += c;
    }
  }
  out += '"';
}

// The shortest text that reads back as the value: a float's when the value is
// one, so that a record's floats are written as they are stored.
void PutNumber(std::string& out, double value) {
  char text[32];
  // A double that survives the trip through float is written as that float, so a stored 0.1f
  // becomes 0.1 rather than 0.10000000149011612. JSON has no text for NaN or infinity, so callers
  // must pass finite values.
  const float single = float(value);
  const char* end = double(single) == value ? std::to_chars(text, text + sizeof text, single).ptr
                                            : std::to_chars(text, text + sizeof text, value).ptr;
  out.append(text, std::size_t(end - text));
}

void PutUnsigned(std::string& out, std::uint64_t value) {
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The binary buffer and the views and accessors over it.
struct BufferBuilder {
  std::string bytes;
  // Finished JSON elements joined by commas. Each counter is both the next index to hand out and
  // the test for whether a comma is due.
  std::string views, accessors;
  int viewCount = 0;

  // glTF wants an accessor to start on a multiple of its component size, four bytes for the types
  // used here; 5 bytes would be padded to 8.
  void Align() { bytes.resize((bytes.size() + 3) / 4 * 4, '\0'); }

  // Positions as a VEC3 float accessor with its bounds; its index.
  int AddPositions(const std::vector<float>& xyz) {
    Align();
    const std::size_t offset = bytes.size();
    bytes.append(reinterpret_cast<const char*>(xyz.data()), xyz.size() * sizeof(float));
    // The first vertex seeds both bounds, as starting from 0 would stretch them to the origin;
    // with no vertices they stay 0.
    float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    for (std::size_t v = 0; v + 2 < xyz.size(); v += 3)
      for (int k = 0; k < 3; ++k) {
        low[k] = v == 0 ? xyz[v + k] : std::min(low[k], xyz[v + k]);
        high[k] = v == 0 ? xyz[v + k] : std::max(high[k], xyz[v + k]);
      }
    const int view = AddView(offset, xyz.size() * sizeof(float), 34962);
    std::string bounds = ",\"min\":[";
    for (int k = 0; k < 3; ++k) {
      if (k) bounds += ',';
      PutNumber(bounds, low[k]);
    }
    bounds += "],\"max\":[";
    for (int k = 0; k < 3; ++k) {
      if (k) bounds += ',';
      PutNumber(bounds, high[k]);
    }
    bounds += ']';
    return AddAccessor(view, 5126, xyz.size() / 3, "VEC3", bounds);
  }

  int AddIndices(const std::vector<std::uint32_t>& indices) {
    Align();
    const std::size_t offset = bytes.size();
    bytes.append(reinterpret_cast<const char*>(indices.data()), indices.size() * 4);
    const int view = AddView(offset, indices.size() * 4, 34963);
    return AddAccessor(view, 5125, indices.size(), "SCALAR", "");
  }

  int AddView(std::size_t offset, std::size_t length, int target) {
    if (viewCount) views += ',';
    views += "{\"buffer\":0,\"byteOffset\":";
    PutUnsigned(views, offset);
    views += ",\"byteLength\":";
    PutUnsigned(views, length);
    views += ",\"target\":";
    PutUnsigned(views, unsigned(target));
    views += '}';
    return viewCount++;
  }

  int accessorCount = 0;
  // No byteOffset is written, so the accessor starts where its view starts. The text in more is
  // appended as it is and must be empty or begin with a comma.
  int AddAccessor(int view, int componentType, std::size_t count, const char* type,
                  const std::string& more) {
    if (accessorCount) accessors += ',';
    accessors += "{\"bufferView\":";
    PutUnsigned(accessors, unsigned(view));
    accessors += ",\"componentType\":";
    PutUnsigned(accessors, unsigned(componentType));
    accessors += ",\"count\":";
    PutUnsigned(accessors, count);
    accessors += ",\"type\":\"";
    accessors += type;
    accessors += '"';
    accessors += more;
    accessors += '}';
    return accessorCount++;
  }
};

// An arrow along +Z one unit long: a thin pyramid whose tip is the way the
// hardpoint points (its forward axis by default).
const std::vector<float> kMarkerPositions = {0, 0,    1,    -0.2f, -0.2f, 0,    0.2f, -0.2f,
                                             0, 0.2f, 0.2f, 0,     -0.2f, 0.2f, 0};
// Vertex 0 is the tip and 1 to 4 are the base. The four sides come first, then the base as two
// triangles, each wound counter-clockwise as seen from outside, which is glTF's front face.
const std::vector<std::uint32_t> kMarkerTriangles = {0, 1, 2, 0, 2, 3, 0, 3, 4,
                                                     0, 4, 1, 1, 4, 3, 1, 3, 2};

bool AllFinite(const FileFloats& floats) {
  return std::all_of(floats.begin(), floats.end(), [](float f) { return std::isfinite(f); });
}

void AppendLittle32(std::string& out, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) out += char((value >> (8 * k)) & 0xFF);
}

}  // namespace

Matrix4 gltf_detail::ExportableTransform(const HardpointTable& table, int i) {
  FileFloats floats = table.FileFloatsAt(i);
  // Each value is replaced on its own, so a NaN in one position value leaves the record's other
  // values as stored.
  for (float& f : floats)
    if (!std::isfinite(f)) f = 0;
  return TransformFromFileFloats(floats);
}

// Works in three passes: place every record and find the extent, fill the binary buffer, then
// write the JSON, whose node numbers follow from the record count alone. With two records the
// parent is node 0, the records 1 and 2, their markers 3 and 4, and the hull 5; the loops that
// write nodes must keep to that order.
Result<GltfFiles> MakeGltf(const HardpointTable& table, const GltfExportOptions& options) {
  const FrameChange frame = MakeFrameChange(options.placement);
  const int count = table.Count();
  GltfFiles files;
  std::vector<Affine> placed(static_cast<std::size_t>(count));
  double extent = 0;  // the largest position value, for the markers' size
  for (int i = 0; i < count; ++i) {
    if (!AllFinite(table.FileFloatsAt(i))) files.notFinite.push_back(i);
    placed[std::size_t(i)] = ToGltf(frame, FromRecord(ExportableTransform(table, i)));
    for (int k = 0; k < 3; ++k) extent = std::max(extent, std::abs(placed[std::size_t(i)].a[k][3]));
  }
  // A farthest value of 80 gives arrows 2 units long. When everything sits at the origin, the
  // fixed 0.25 keeps the markers from shrinking to nothing.
  const double markerSize = extent > 0 && std::isfinite(extent) ? extent / 40 : 0.25;

  BufferBuilder buffer;
  const int markerPositions = buffer.AddPositions(kMarkerPositions);
  const int markerIndices = buffer.AddIndices(kMarkerTriangles);
  int hullPositions = -1, hullIndices = -1;
  // The hull gets only the up turn, since mirror and scale belong to the mesh's side of the frame
  // change. Vertex order is unchanged, so its triangle indices are used as they are.
  if (options.hull && options.hull->TriangleCount() > 0) {
    std::vector<float> turned(options.hull->positions.size());
    const std::vector<float>& p = options.hull->positions;
    for (std::size_t v = 0; v + 2 < p.size(); v += 3)
      for (int r = 0; r < 3; ++r)
        turned[v + std::size_t(r)] =
            float(frame.upTurn.a[r][0] * p[v] + frame.upTurn.a[r][1] * p[v + 1] +
                  frame.upTurn.a[r][2] * p[v + 2]);
    hullPositions = buffer.AddPositions(turned);
    hullIndices = buffer.AddIndices(options.hull->triangles);
  }
  // The views hold whole four-byte values, so this adds nothing for them, but the .glb path below
  // relies on the length being a multiple of four and does not pad the buffer again.
  buffer.Align();

  // Nodes: the parent, then each record's node, then each record's marker,
  // then the hull.
  std::string json;
  json.reserve(std::size_t(count) * 320 + 4096);
  json += "{\"asset\":{\"version\":\"2.0\",\"generator\":\"hardpoints\"},\"scene\":0,";
  json += "\"scenes\":[{\"nodes\":[0";
  // The hull is a second scene root beside the parent, which keeps it out of the children that
  // stand for records.
  if (hullPositions >= 0) {
    json += ',';
    PutUnsigned(json, 1 + 2 * std::uint64_t(count));
  }
  json += "]}],\"nodes\":[{\"name\":";
  PutString(json, options.parentName);
  json += ",\"children\":[";
  for (int i = 0; i < count; ++i) {
    if (i) json += ',';
    PutUnsigned(json, 1 + std::uint64_t(i));
  }
  json += "],\"extras\":{\"";
  json += kExtrasFile;
  json += "\":";
  PutString(json, options.parentName);
  json += "}}";
  for (int i = 0; i < count; ++i) {
    const std::u16string name = table.NameAt(i);
    const std::string utf8 = ToUtf8(name);
    json += ",{\"name\":";
    PutString(json, utf8);
    json += ",\"matrix\":[";
    const Affine& m = placed[std::size_t(i)];
    // Columns form the outer loop, so the position, column 3, comes out as elements 12 to 14.
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) {
        if (c || r) json += ',';
        PutNumber(json, m.a[r][c]);
      }
    json += "],\"children\":[";
    PutUnsigned(json, 1 + std::uint64_t(count) + std::uint64_t(i));
    json += "],\"extras\":{\"";
    json += kExtrasName;
    json += "\":";
    PutString(json, utf8);
    if (ToUtf16(utf8) != name) {
      // An unpaired surrogate, which UTF-8 has no form for.
      json += ",\"";
      json += kExtrasNameUtf16;
      json += "\":\"";
      // Four digits for each unit, so the units can be split apart again: an 'a' and a lone 0xD800
      // become 0061d800.
      for (char16_t unit : name) PutHex(json, unit, 4);
      json += '"';
    }
    json += ",\"";
    json += kExtrasIndex;
    json += "\":";
    PutUnsigned(json, std::uint64_t(i));
    json += "}}";
  }
  std::string markerScale;
  PutNumber(markerScale, markerSize);
  for (int i = 0; i < count; ++i) {
    json += ",{\"name\":\"marker\",\"mesh\":0,\"scale\":[";
    json += markerScale;
    json += ',';
    json += markerScale;
    json += ',';
    json += markerScale;
    json += "],\"extras\":{\"";
    json += kExtrasMarker;
    json += "\":1}}";
  }
  if (hullPositions >= 0) {
    json += ",{\"name\":\"hull\",\"mesh\":1,\"extras\":{\"";
    json += kExtrasHull;
    json += "\":1}}";
  }
  json += "],\"meshes\":[{\"name\":\"hardpoint marker\",\"primitives\":[{\"attributes\":{";
  json += "\"POSITION\":";
  PutUnsigned(json, unsigned(markerPositions));
  json += "},\"indices\":";
  PutUnsigned(json, unsigned(markerIndices));
  json += "}]}";
  // This condition must match the one for the hull node above, which refers to mesh 1.
  if (hullPositions >= 0) {
    json += ",{\"name\":\"hull\",\"primitives\":[{\"attributes\":{\"POSITION\":";
    PutUnsigned(json, unsigned(hullPositions));
    json += "},\"indices\":";
    PutUnsigned(json, unsigned(hullIndices));
    json += "}]}";
  }
  json += "],\"accessors\":[";
  json += buffer.accessors;
  json += "],\"bufferViews\":[";
  json += buffer.views;
  json += "],\"buffers\":[{\"byteLength\":";
  PutUnsigned(json, buffer.bytes.size());
  // A Binary export writes no uri, which is how glTF marks the buffer as the BIN chunk of the same
  // .glb.
  if (options.container == GltfContainer::Embedded) {
    json += ",\"uri\":\"data:application/octet-stream;base64,";
    json += Base64(buffer.bytes);
    json += '"';
  } else if (options.container == GltfContainer::SideFile) {
    json += ",\"uri\":";
    // Escaped for the URI first and quoted for JSON second: "my ship.bin" is written as
    // "my%20ship.bin".
    PutString(json, PercentEncoded(options.sideFileUri));
  }
  json += "}]}";

  if (options.container != GltfContainer::Binary) {
    json += '\n';
    files.main = std::move(json);
    if (options.container == GltfContainer::SideFile) files.side = std::move(buffer.bytes);
    return files;
  }
  // GLB: a 12-byte header, the JSON chunk padded with spaces and the BIN
  // chunk padded with zeros, each to four bytes.
  json.resize((json.size() + 3) / 4 * 4, ' ');
  // Summed in 64 bits so that the limit is tested before any length is cut to 32. The terms are
  // the file header and an 8-byte header before each chunk: 1000 bytes of JSON and the 132 of a
  // buffer with markers alone make 1160.
  const std::uint64_t total = 12 + 8 + json.size() + 8 + buffer.bytes.size();
  if (total > 0xFFFFFFFFu)
    return Failure{"the table is too large for one .glb file (" + std::to_string(total) +
                   " bytes; a .glb holds at most 4 GiB)"};
  std::string& glb = files.main;
  glb.reserve(std::size_t(total));
  glb += "glTF";
  AppendLittle32(glb, 2);
  AppendLittle32(glb, std::uint32_t(total));
  AppendLittle32(glb, std::uint32_t(json.size()));
  glb += "JSON";
  glb += json;
  AppendLittle32(glb, std::uint32_t(buffer.bytes.size()));
  // The length is given because the chunk type includes the zero byte, at which a plain C string
  // append would stop.
  glb.append("BIN\0", 4);
  glb += buffer.bytes;
  return files;
}
