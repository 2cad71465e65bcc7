// Reading hardpoints back from glTF. The file may come from anywhere: its
// container, its JSON, its buffers' sizes and its node tree are all checked
// before a transform is read, and every failure names the node or part.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>

#include "gltf/gltf_detail.h"
#include "gltf/hardpoint_gltf.h"
#include "hardpoints/utf.h"

using namespace gltf_detail;

namespace {

using Json = nlohmann::json;

// Text for a message: at most this many bytes of a name.
constexpr std::size_t kShownBytes = 60;

// Puts quotes round a name for a message. A text of up to kShownBytes is shown whole; a longer one
// is cut and ends in "..." inside the quotes.
std::string Shown(std::string_view text) {
  std::string shown = "\"";
  if (text.size() <= kShownBytes) {
    shown += text;
  } else {
    // text[cut] is the first byte left out. While it is a UTF-8 continuation byte (10xxxxxx), the
    // cut would split a character, so it steps back to that character's lead byte. With a two-byte
    // character at bytes 59 and 60, cut goes from 60 to 59 and the character is dropped whole.
    std::size_t cut = kShownBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    shown += std::string(text.substr(0, cut)) + "...";
  }
  return shown + "\"";
}

// Reads four bytes, lowest first, whatever the machine's own byte order: 14 00 00 00 (hex) gives
// 20. The caller must know that at + 4 lies within bytes, as nothing is checked here. The cast to
// uint8_t keeps a byte of 0x80 or more from being sign-extended over the higher bits.
std::uint32_t Little32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int k = 3; k >= 0; --k) value = value << 8 | std::uint8_t(bytes[at + std::size_t(k)]);
  return value;
}

// The JSON text and the BIN chunk of a .glb, or the whole text of a .gltf.
struct Container {
  // Both are views into the bytes given to SplitContainer, not copies, so those bytes must outlive
  // the Container.
  std::string_view json;
  // Empty when there is no BIN chunk, which differs from a BIN chunk of length 0. CheckBuffers
  // refuses a buffer without a "uri" in the first case and measures it as 0 bytes in the second.
  std::optional<std::string_view> bin;
};

Result<Container> SplitContainer(std::string_view bytes) {
  // The first four bytes decide the form, not a file extension. Anything without the magic is
  // handed on as JSON text, so a file of some other kind fails later in the parser.
  if (bytes.size() < 4 || bytes.substr(0, 4) != "glTF") {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return Container{bytes, std::nullopt};
  }
  // 20 bytes are the 12-byte file header and the 8-byte header of the first chunk. From here the
  // reads at offsets 4, 8, 12 and 16 are all within bytes.
  if (bytes.size() < 20) return Failure{"a .glb shorter than its header"};
  if (const std::uint32_t version = Little32(bytes, 4); version != 2)
    return Failure{"a .glb of version " + std::to_string(version) + "; only glTF 2.0 is read"};
  const std::uint32_t length = Little32(bytes, 8);
  // The lower bound matters as much as the upper one: bytes is cut to length below, and with fewer
  // than 20 bytes left the subtraction bytes.size() - 20 would wrap to a huge number.
  if (length > bytes.size() || length < 20)
    return Failure{"the .glb header says " + std::to_string(length) + " bytes, the file has " +
                   std::to_string(bytes.size())};
  // Bytes after the declared length are ignored, and the chunk checks below measure against the
  // declared end.
  bytes = bytes.substr(0, length);
  const std::uint32_t jsonLength = Little32(bytes, 12);
  if (bytes.substr(16, 4) != "JSON") return Failure{"the .glb's first chunk is not its JSON"};
  // Written as a subtraction because 20 + jsonLength could wrap where size_t has 32 bits.
  if (jsonLength > bytes.size() - 20)
    return Failure{"the .glb's JSON chunk runs past the end of the file"};
  Container container{bytes.substr(20, jsonLength), std::nullopt};
  std::size_t at = 20 + std::size_t(jsonLength);
  // Chunks start on 4-byte boundaries, so the position is rounded up: a JSON chunk of 13 bytes
  // ends at 33 and the next chunk is looked for at 36.
  at = (at + 3) / 4 * 4;
  // Rounding can put at past the end, so the size test must come first: substr throws when its
  // start is beyond the end. The type is given with its length 4 because a plain literal would
  // stop at the NUL. A second chunk of another type leaves bin empty and is no error.
  if (at + 8 <= bytes.size() && bytes.substr(at + 4, 4) == std::string_view("BIN\0", 4)) {
    const std::uint32_t binLength = Little32(bytes, at);
    if (binLength > bytes.size() - at - 8)
      return Failure{"the .glb's BIN chunk runs past the end of the file"};
    container.bin = bytes.substr(at + 8, binLength);
  }
  return container;
}

// An index property: a whole number below limit.
Result<std::optional<std::size_t>> IndexField(const Json& object, const char* key,
                                              std::size_t limit, const std::string& where,
                                              const char* of) {
  // Three outcomes: a Failure for a bad value, an empty optional when the key is absent, or the
  // index. Callers therefore test twice and dereference twice, as in **buffer.
  const auto found = object.find(key);
  if (found == object.end()) return std::optional<std::size_t>();
  // is_number_unsigned accepts only integers written without sign or fraction, so 3 passes while
  // -1 and 3.0 fail. With a limit of 0 every index fails, which covers a reference into a list the
  // file does not have.
  if (!found->is_number_unsigned() || found->get<std::uint64_t>() >= limit)
    return Failure{where + ": \"" + key + "\" is not the index of one of the file's " +
                   std::to_string(limit) + " " + of};
  return std::optional<std::size_t>(std::size_t(found->get<std::uint64_t>()));
}

Result<std::uint64_t> CountField(const Json& object, const char* key, const std::string& where,
                                 bool required) {
  const auto found = object.find(key);
  if (found == object.end()) {
    // An absent optional field counts as 0, the default glTF gives to "byteOffset".
    if (required) return Failure{where + " has no \"" + key + "\""};
    return std::uint64_t(0);
  }
  // Well past any file's size, and small enough that sums of them stay exact.
  constexpr std::uint64_t kLargest = std::uint64_t(1) << 52;
  if (!found->is_number_unsigned() || found->get<std::uint64_t>() > kLargest)
    return Failure{where + ": \"" + key + "\" is not a size a file can have"};
  return found->get<std::uint64_t>();
}

// Gives null both when the key is missing and when its value is not an array, so CheckBuffers
// treats the two alike. The pointer leads into document and holds only as long as document is not
// changed.
const Json* ArrayField(const Json& document, const char* key) {
  const auto found = document.find(key);
  return found != document.end() && found->is_array() ? &*found : nullptr;
}

// Taking null as 0 lets the loops over a missing list end at once, before the pointer is
// dereferenced.
std::size_t CountOf(const Json* array) { return array ? array->size() : 0; }

// Every buffer's bytes are there, every view lies in its buffer and every
// accessor in its view: a 3D package reading the file reads no further.
Status CheckBuffers(const Json& document, const Container& container,
                    const SideFileSize& sideFileSize) {
  const Json* buffers = ArrayField(document, "buffers");
  // The checks run in the order buffers, views, accessors, meshes because each needs the lengths
  // found by the one before. Each turn of a loop either returns or adds one length, so position b
  // here is buffer b of the file.
  std::vector<std::uint64_t> bufferLengths;
  for (std::size_t b = 0; b < CountOf(buffers); ++b) {
    const Json& buffer = (*buffers)[b];
    const std::string where = "buffer " + std::to_string(b);
    if (!buffer.is_object()) return Failure{where + " is not an object"};
    const Result<std::uint64_t> length = CountField(buffer, "byteLength", where, true);
    if (!length) return length.AsStatus();
    std::uint64_t has = 0;
    const auto uri = buffer.find("uri");
    if (uri == buffer.end()) {
      // Only the first buffer may leave out its "uri", and then its bytes are the BIN chunk. A
      // second buffer without one has nowhere to take data from.
      if (b != 0 || !container.bin)
        return Failure{where + " has no data: no \"uri\" and no .glb BIN chunk"};
      has = container.bin->size();
    } else if (!uri->is_string()) {
      return Failure{where + ": \"uri\" is not text"};
    } else {
      const std::string& text = uri->get_ref<const std::string&>();
      if (text.starts_with("data:")) {
        // A data URI is split at its first comma: what stands before it describes the data and
        // must contain ";base64", what stands after it is the data.
        const std::size_t comma = text.find(',');
        if (comma == std::string::npos ||
            text.substr(0, comma).find(";base64") == std::string::npos)
          return Failure{where + ": a data URI that is not base64"};
        const std::optional<std::string> data =
            FromBase64(std::string_view(text).substr(comma + 1));
        if (!data) return Failure{where + ": its data URI is not valid base64"};
        // The data is decoded only to prove it valid and to learn its size; the bytes themselves
        // are dropped at the end of this block.
        has = data->size();
      } else {
        // The tests look at the decoded name, the same text that goes to sideFileSize, so a colon
        // or a leading slash written as a percent escape is refused as well. A colon covers both a
        // scheme such as "http:" and a drive letter.
        const std::optional<std::string> name = PercentDecoded(text);
        if (!name || name->empty() || name->find(':') != std::string::npos || (*name)[0] == '/' ||
            (*name)[0] == '\\')
          return Failure{
              where + ": " + Shown(text) +
              " is not a file beside the glTF (only relative file names and data URIs are read)"};
        // The caller supplies the size through sideFileSize; the side file is not opened here.
        const Result<std::uint64_t> size = sideFileSize(*name);
        if (!size) return Failure{where + ": " + Shown(*name) + ": " + size.Error()};
        has = *size;
      }
    }
    // More bytes than declared are accepted, since a BIN chunk may be padded to a multiple of 4. A
    // buffer of 13 bytes in a chunk of 16 passes.
    if (has < *length)
      return Failure{where + " is shorter than its \"byteLength\": " + std::to_string(has) +
                     " bytes of " + std::to_string(*length)};
    // The declared length is kept, not the number of bytes found, so a view may not reach into the
    // padding.
    bufferLengths.push_back(*length);
  }
  const Json* views = ArrayField(document, "bufferViews");
  std::vector<std::uint64_t> viewLengths;
  for (std::size_t v = 0; v < CountOf(views); ++v) {
    const Json& view = (*views)[v];
    const std::string where = "bufferView " + std::to_string(v);
    if (!view.is_object()) return Failure{where + " is not an object"};
    const auto buffer = IndexField(view, "buffer", bufferLengths.size(), where, "buffers");
    if (!buffer) return buffer.AsStatus();
    if (!*buffer) return Failure{where + " has no \"buffer\""};
    const Result<std::uint64_t> offset = CountField(view, "byteOffset", where, false);
    const Result<std::uint64_t> length = CountField(view, "byteLength", where, true);
    if (!offset) return offset.AsStatus();
    if (!length) return length.AsStatus();
    // Each term is at most 2^52, so the sum is at most 2^53 and cannot wrap in 64 bits.
    if (*offset + *length > bufferLengths[**buffer])
      return Failure{where + " runs past the end of buffer " + std::to_string(**buffer) + " (" +
                     std::to_string(*offset + *length) + " bytes of " +
                     std::to_string(bufferLengths[**buffer]) + ")"};
    viewLengths.push_back(*length);
  }
  const Json* accessors = ArrayField(document, "accessors");
  for (std::size_t a = 0; a < CountOf(accessors); ++a) {
    const Json& accessor = (*accessors)[a];
    const std::string where = "accessor " + std::to_string(a);
    if (!accessor.is_object()) return Failure{where + " is not an object"};
    const auto view = IndexField(accessor, "bufferView", viewLengths.size(), where, "bufferViews");
    if (!view) return view.AsStatus();
    const Result<std::uint64_t> count = CountField(accessor, "count", where, true);
    const Result<std::uint64_t> offset = CountField(accessor, "byteOffset", where, false);
    if (!count) return count.AsStatus();
    if (!offset) return offset.AsStatus();
    const auto type = accessor.find("componentType");
    static const std::map<std::uint64_t, std::uint64_t> kComponentBytes = {
        {5120, 1}, {5121, 1}, {5122, 2}, {5123, 2}, {5125, 4}, {5126, 4}};
    // Tested before the bufferView is looked at, so an accessor without one must still have a
    // known type, and the two at() calls below cannot throw.
    if (type == accessor.end() || !type->is_number_unsigned() ||
        !kComponentBytes.count(type->get<std::uint64_t>()))
      return Failure{where + " has no known \"componentType\""};
    const auto shape = accessor.find("type");
    static const std::map<std::string, std::uint64_t> kComponents = {
        {"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4},
        {"MAT2", 4},   {"MAT3", 9}, {"MAT4", 16}};
    if (shape == accessor.end() || !shape->is_string() ||
        !kComponents.count(shape->get_ref<const std::string&>()))
      return Failure{where + " has no known \"type\""};
    if (!*view) continue;  // all zeros: no bytes to read
    const std::uint64_t element = kComponentBytes.at(type->get<std::uint64_t>()) *
                                  kComponents.at(shape->get_ref<const std::string&>());
    // Without a "byteStride" the elements are packed: for a VEC3 of 4-byte components, 4 * 3 = 12
    // bytes from one to the next.
    std::uint64_t stride = element;
    if (const Json& v = (*views)[**view]; v.contains("byteStride")) {
      const Result<std::uint64_t> given =
          CountField(v, "byteStride", "bufferView " + std::to_string(**view), false);
      if (!given) return given.AsStatus();
      if (*given > 252)
        return Failure{"bufferView " + std::to_string(**view) + ": \"byteStride\" above 252"};
      // A stride written as 0 is read as not given and leaves the elements packed.
      if (*given) stride = *given;
    }
    // count and stride are below 2^52 and 2^8: the product fits.
    const long double needed = *count == 0 ? 0.0L
                                           : (long double)(*offset) +
                                                 (long double)stride * (long double)(*count - 1) +
                                                 (long double)element;
    // The last element takes only its own bytes, not a full stride: offset 0, stride 16, count 10
    // and element 12 need 16 * 9 + 12 = 156 bytes, not 160. An accessor of count 0 needs none,
    // which also keeps count - 1 from wrapping.
    if (needed > (long double)viewLengths[**view])
      return Failure{where + " needs " + std::to_string((unsigned long long)needed) +
                     " bytes of bufferView " + std::to_string(**view) + ", which has " +
                     std::to_string(viewLengths[**view]) +
                     " (a buffer shorter than its accessors)"};
  }
  const Json* meshes = ArrayField(document, "meshes");
  for (std::size_t m = 0; m < CountOf(meshes); ++m) {
    const Json& mesh = (*meshes)[m];
    const std::string where = "mesh " + std::to_string(m);
    if (!mesh.is_object()) return Failure{where + " is not an object"};
    const auto primitives = mesh.find("primitives");
    if (primitives == mesh.end() || !primitives->is_array()) continue;
    for (std::size_t p = 0; p < primitives->size(); ++p) {
      const Json& primitive = (*primitives)[p];
      const std::string part = where + " primitive " + std::to_string(p);
      if (!primitive.is_object()) return Failure{part + " is not an object"};
      // The accessors were measured above, so for a primitive it is enough that its references
      // fall within the list.
      const auto indices = IndexField(primitive, "indices", CountOf(accessors), part, "accessors");
      if (!indices) return indices.AsStatus();
      const auto attributes = primitive.find("attributes");
      if (attributes == primitive.end()) continue;
      if (!attributes->is_object()) return Failure{part + ": \"attributes\" is not an object"};
      for (const auto& [name, index] : attributes->items()) {
        if (!index.is_number_unsigned() || index.get<std::uint64_t>() >= CountOf(accessors))
          return Failure{part + ": attribute " + Shown(name) + " is not the index of an accessor"};
      }
    }
  }
  return Done{};
}

// Above any index a file of kMaxGltfBytes can hold; kept small enough for a
// size_t of 32 bits.
constexpr std::uint64_t kLargestIndex = 0x7FFFFFFF;

// One node as the file gives it.
struct Node {
  std::string name;
  // Column 3 holds the position and the first three columns hold the axes, scale included.
  Affine local;
  // Not yet checked against the number of nodes when ReadNode fills it; ReadTree does that before
  // it follows any of them.
  std::vector<std::size_t> children;
  std::optional<std::size_t> mesh;
  bool hasMesh = false;
  bool other = false;  // a camera, a light: not an empty
  // Set by the mere presence of the keys in the extras, whatever their values. Either one keeps
  // the node out of the hardpoints.
  bool marker = false, hull = false;
  std::optional<std::string> fileTag;  // the parent's extras
  // The name from the extras in UTF-16. Having one is what marks a node as a hardpoint, wherever
  // it stands in the tree.
  std::optional<std::u16string> exactName;
  // As read, with no range check: ExtrasRecord uses it only if it lies in the table and the record
  // there still has this name.
  std::optional<std::uint64_t> index;
};

std::string NodeWhere(std::size_t n, const std::string& name) {
  return "node " + std::to_string(n) + (name.empty() ? "" : " " + Shown(name));
}

// Reads numbers into out; false unless the item is a list of exactly count numbers.
bool Numbers(const Json& item, std::size_t count, double* out) {
  // On false, out may already be partly overwritten. The callers here return a Failure in that
  // case and do not use it.
  if (!item.is_array() || item.size() != count) return false;
  for (std::size_t k = 0; k < count; ++k) {
    if (!item[k].is_number()) return false;
    out[k] = item[k].get<double>();
  }
  return true;
}

// Four lower-case hex digits make one UTF-16 unit, highest digit first: "00e9" gives U+00E9.
// Capital digits, or a length that is not a multiple of 4, give none; an empty text gives an empty
// name.
std::optional<std::u16string> FromHexUnits(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    unsigned value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + unsigned(digit);
    }
    out += char16_t(value);
  }
  return out;
}

// Extras may hold anything an application likes, so an entry of the wrong type is passed over as
// if absent and does not fail the import.
void ReadExtras(const Json& extras, Node& node) {
  if (!extras.is_object()) return;
  if (auto name = extras.find(kExtrasName); name != extras.end() && name->is_string())
    node.exactName = ToUtf16(name->get_ref<const std::string&>());
  if (auto units = extras.find(kExtrasNameUtf16); units != extras.end() && units->is_string()) {
    // Only where it says the same as the UTF-8 name, so an edit of one is not lost to the other.
    const std::optional<std::u16string> exact = FromHexUnits(units->get_ref<const std::string&>());
    // The units are taken through UTF-8 and back before the comparison, so what that trip alone
    // changes in them is not mistaken for an edit. If the two still differ, the UTF-8 name stands.
    // This must run after exactName is set above.
    if (exact && node.exactName && ToUtf16(ToUtf8(*exact)) == *node.exactName)
      node.exactName = exact;
  }
  if (auto index = extras.find(kExtrasIndex); index != extras.end() && index->is_number_unsigned())
    node.index = index->get<std::uint64_t>();
  if (auto file = extras.find(kExtrasFile); file != extras.end() && file->is_string())
    node.fileTag = file->get_ref<const std::string&>();
  node.marker = extras.contains(kExtrasMarker);
  node.hull = extras.contains(kExtrasHull);
}

// Indices into the file's lists are checked once the whole file is read
// (ReadTree), as "nodes" may come before the lists they point into.
Result<Node> ReadNode(const Json& item, std::size_t n) {
  // Called from the parser's callback, which drops item afterwards, so all that is needed later is
  // copied into the Node here.
  Node node;
  if (!item.is_object()) return Failure{"node " + std::to_string(n) + " is not an object"};
  if (auto name = item.find("name"); name != item.end()) {
    if (!name->is_string()) return Failure{"node " + std::to_string(n) + ": \"name\" is not text"};
    node.name = name->get_ref<const std::string&>();
  }
  // Made only for a message: a node read well costs no text.
  const auto where = [&] { return NodeWhere(n, node.name); };
  if (auto children = item.find("children"); children != item.end()) {
    if (!children->is_array()) return Failure{where() + ": \"children\" is not a list"};
    node.children.reserve(children->size());
    for (const Json& child : *children) {
      if (!child.is_number_unsigned() || child.get<std::uint64_t>() > kLargestIndex)
        return Failure{where() + ": a child that is not a node's index"};
      node.children.push_back(std::size_t(child.get<std::uint64_t>()));
    }
  }
  if (auto mesh = item.find("mesh"); mesh != item.end()) {
    if (!mesh->is_number_unsigned() || mesh->get<std::uint64_t>() > kLargestIndex)
      return Failure{where() + ": \"mesh\" is not a mesh's index"};
    node.mesh = std::size_t(mesh->get<std::uint64_t>());
  }
  node.hasMesh = node.mesh.has_value();
  // The contains test must come before each item["extensions"]: on a const Json, operator[] with a
  // missing key is undefined behaviour, not a null.
  node.other = item.contains("camera") || item.contains("skin") ||
               (item.contains("extensions") && item["extensions"].is_object() &&
                item["extensions"].contains("KHR_lights_punctual"));
  // A node with no transform properties keeps the identity. The other paths rely on it too, as the
  // branch for translation, rotation and scale leaves row 3 at 0, 0, 0, 1.
  node.local = IdentityAffine();
  const auto matrix = item.find("matrix");
  const bool trs =
      item.contains("translation") || item.contains("rotation") || item.contains("scale");
  if (matrix != item.end()) {
    if (trs) return Failure{where() + " has both a \"matrix\" and translation, rotation or scale"};
    double values[16];
    if (!Numbers(*matrix, 16, values)) return Failure{where() + ": \"matrix\" is not 16 numbers"};
    // glTF stores a matrix column by column, so values[12], [13] and [14] are the position and
    // land in a[0][3], a[1][3] and a[2][3].
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) node.local.a[r][c] = values[c * 4 + r];
  } else if (trs) {
    // Each part that is absent keeps its neutral value. The quaternion is in glTF's order x, y, z,
    // w, so its identity has the 1 last.
    double t[3] = {0, 0, 0}, q[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1};
    if (item.contains("translation") && !Numbers(item["translation"], 3, t))
      return Failure{where() + ": \"translation\" is not 3 numbers"};
    if (item.contains("rotation") && !Numbers(item["rotation"], 4, q))
      return Failure{where() + ": \"rotation\" is not 4 numbers"};
    if (item.contains("scale") && !Numbers(item["scale"], 3, s))
      return Failure{where() + ": \"scale\" is not 3 numbers"};
    const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Dividing by a length near 0 would give meaningless numbers. The comparison is negated so
    // that a NaN is refused too, and isfinite catches squares that overflow.
    if (!(length > 1e-6) || !std::isfinite(length))
      return Failure{where() + ": its rotation quaternion has no direction (length 0)"};
    // Written in float by most packages: made unit again in double.
    const double x = q[0] / length, y = q[1] / length, z = q[2] / length, w = q[3] / length;
    // For a rotation of 0, 0, 1, 1 the length is 1.414, so z = w = 0.7071 and x = y = 0. The first
    // column comes out as 0, 1, 0: the x axis turns onto y, a quarter turn about z.
    const double rotation[3][3] = {
        {1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
        {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
        {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    for (int r = 0; r < 3; ++r) {
      // Scaling the columns, not the rows, applies the scale first, then the rotation, then the
      // translation, as glTF orders them.
      for (int c = 0; c < 3; ++c) node.local.a[r][c] = rotation[r][c] * s[c];
      node.local.a[r][3] = t[r];
    }
  }
  if (auto extras = item.find("extras"); extras != item.end()) ReadExtras(*extras, node);
  return node;
}

// The file's nodes with their world transforms, the tree checked.
struct NodeTree {
  // The three vectors run side by side: the same n is one node in each, and it is the node's index
  // in the file.
  std::vector<Node> nodes;
  std::vector<std::ptrdiff_t> parent;  // -1 at the top level
  std::vector<Affine> world;
};

Result<NodeTree> ReadTree(std::vector<Node> nodes, std::size_t meshCount) {
  NodeTree tree;
  tree.nodes = std::move(nodes);
  const std::size_t count = tree.nodes.size();
  // All indices are checked before the next loop, which uses them unchecked to reach
  // tree.nodes[child] and tree.parent[child].
  for (std::size_t n = 0; n < count; ++n) {
    const Node& node = tree.nodes[n];
    for (std::size_t child : node.children)
      if (child >= count)
        return Failure{NodeWhere(n, node.name) +
                       ": a child that is not the index of one of the file's " +
                       std::to_string(count) + " nodes"};
    if (node.mesh && *node.mesh >= meshCount)
      return Failure{NodeWhere(n, node.name) + ": \"mesh\" is not the index of one of the file's " +
                     std::to_string(meshCount) + " meshes"};
  }
  tree.parent.assign(count, -1);
  for (std::size_t n = 0; n < count; ++n) {
    for (std::size_t child : tree.nodes[n].children) {
      const std::string where = NodeWhere(child, tree.nodes[child].name);
      if (child == n) return Failure{where + " is its own child (a cycle of nodes)"};
      // This also refuses a node that lists the same child twice. With at most one parent each,
      // the walk upward below has a single path to follow.
      if (tree.parent[child] >= 0)
        return Failure{where + " is a child of both node " + std::to_string(tree.parent[child]) +
                       " and node " + std::to_string(n) + " (a node has one parent)"};
      tree.parent[child] = std::ptrdiff_t(n);
    }
  }
  // Each node's world transform once its parent's is known: along each chain
  // of parents up to one already done, then back down, so a deep tree costs
  // no recursion and every node is composed once.
  enum State : std::uint8_t { Waiting, OnPath, Done };
  std::vector<State> state(count, Waiting);
  std::vector<int> depth(count, 0);
  tree.world.resize(count);
  std::vector<std::size_t> path;
  for (std::size_t start = 0; start < count; ++start) {
    path.clear();
    std::ptrdiff_t at = std::ptrdiff_t(start);
    // Climbs until it passes the top level, meets a node already Done, or meets one of its own
    // path. For a chain where 2 is under 1 and 1 under 0, starting at 2 gives the path 2, 1, 0.
    while (at >= 0 && state[std::size_t(at)] == Waiting) {
      state[std::size_t(at)] = OnPath;
      path.push_back(std::size_t(at));
      at = tree.parent[std::size_t(at)];
    }
    // A walk that gets past this test marks its whole path Done before the next one starts, so
    // OnPath can only mean a node met earlier in this same walk. A cycle has no top-level node and
    // would otherwise never end.
    if (at >= 0 && state[std::size_t(at)] == OnPath)
      return Failure{NodeWhere(std::size_t(at), tree.nodes[std::size_t(at)].name) +
                     " is its own ancestor (a cycle of nodes)"};
    // Backwards along the path means topmost first, so a parent's world and depth are ready when
    // its child needs them. The path 2, 1, 0 is composed as 0, 1, 2 with depths 1, 2, 3.
    for (auto n = path.rbegin(); n != path.rend(); ++n) {
      const std::ptrdiff_t up = tree.parent[*n];
      depth[*n] = up < 0 ? 1 : depth[std::size_t(up)] + 1;
      if (depth[*n] > kMaxNodeDepth)
        return Failure{NodeWhere(*n, tree.nodes[*n].name) + " is nested " +
                       std::to_string(depth[*n]) + " deep; at most " +
                       std::to_string(kMaxNodeDepth) + " levels are read"};
      // The parent's transform goes on the left: a point is moved by the node's own transform
      // first and then by its parent's.
      tree.world[*n] = up < 0 ? tree.nodes[*n].local
                              : Multiply(tree.world[std::size_t(up)], tree.nodes[*n].local);
      state[*n] = Done;
    }
  }
  return tree;
}

bool IsFinite(const Affine& m) {
  for (const auto& row : m.a)
    for (double v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

// Whether the node's transform is the record's within kKeepBits.
bool SameAsRecord(const Affine& node, const Matrix4& record) {
  const Affine stored = FromRecord(record);
  // The error allowed in the position grows with its largest coordinate, as rounding does: at 5000
  // units it is 5000 * kKeepBits. Starting at 1 keeps it from shrinking to nothing near the
  // origin.
  double reach = 1;
  for (int r = 0; r < 3; ++r) reach = std::max(reach, std::abs(stored.a[r][3]));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      const double allowed = c == 3 ? kKeepBits * reach : kKeepBits;
      // Negated so that a NaN counts as a difference. Row 3 is not compared, as ImportGltf has
      // already checked it.
      if (!(std::abs(node.a[r][c] - stored.a[r][c]) <= allowed)) return false;
    }
  return true;
}

// The largest departure of the rotation's columns from orthonormal.
double ScaleError(const Affine& m) {
  double worst = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // The dot product of columns i and j should be 1 for a column with itself and 0 for two
      // different ones. A uniform scale of 1.01 gives 1.0201 on the diagonal, an error of 0.0201;
      // shear shows up off the diagonal.
      double dot = 0;
      for (int k = 0; k < 3; ++k) dot += m.a[k][i] * m.a[k][j];
      worst = std::max(worst, std::abs(dot - (i == j ? 1.0 : 0.0)));
    }
  return worst;
}

// The scale along one axis: a column is where the unit vector of that axis ends up. Shear does not
// show in it, so lengths of 1, 1, 1 can stand in a message about a sheared node.
double ColumnLength(const Affine& m, int c) {
  return std::sqrt(m.a[0][c] * m.a[0][c] + m.a[1][c] * m.a[1][c] + m.a[2][c] * m.a[2][c]);
}

// The rotation nearest the transform's (its polar factor, by Newton's
// iteration X = (X + X^-T) / 2), the position kept; none when it has no
// rotation (a scale of 0).
std::optional<Affine> WithoutScale(const Affine& m) {
  Affine x = m;
  // A scale of 2 goes 2, 1.25, 1.025, 1.0003 and so on to 1, a scale below 1 jumps above it first
  // and then falls the same way. The limit of 64 ends the loop when rounding keeps the change
  // above 1e-15.
  for (int step = 0; step < 64; ++step) {
    // a points into x itself, so the new values are gathered in next and x is replaced only once
    // all nine are computed.
    const double(*a)[4] = x.a;
    const double cof[3][3] = {
        {a[1][1] * a[2][2] - a[1][2] * a[2][1], a[1][2] * a[2][0] - a[1][0] * a[2][2],
         a[1][0] * a[2][1] - a[1][1] * a[2][0]},
        {a[0][2] * a[2][1] - a[0][1] * a[2][2], a[0][0] * a[2][2] - a[0][2] * a[2][0],
         a[0][1] * a[2][0] - a[0][0] * a[2][1]},
        {a[0][1] * a[1][2] - a[0][2] * a[1][1], a[0][2] * a[1][0] - a[0][0] * a[1][2],
         a[0][0] * a[1][1] - a[0][1] * a[1][0]}};
    const double det = a[0][0] * cof[0][0] + a[0][1] * cof[0][1] + a[0][2] * cof[0][2];
    // Checked at every step, as the next lines divide by it. The determinant is the product of the
    // scales: a uniform 0.00005 gives 1.25e-13 and counts as no rotation.
    if (!(std::abs(det) > 1e-12) || !std::isfinite(det)) return std::nullopt;
    Affine next = x;
    double change = 0;
    // X^-T is the cofactor matrix over the determinant.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        next.a[r][c] = (a[r][c] + cof[r][c] / det) / 2;
        change = std::max(change, std::abs(next.a[r][c] - a[r][c]));
      }
    x = next;
    if (change < 1e-15) break;
  }
  return x;
}

// The record a node names in its extras: its index when the name there is
// still that record's, else the one record of that name.
std::optional<int> ExtrasRecord(const Node& node, const HardpointTable& table,
                                const std::multimap<std::u16string, int>& byName) {
  // No extras name means no claim here; such a node can still be matched by its shown name in
  // ImportGltf. The bound on index also makes the cast to int lossless.
  if (!node.exactName) return std::nullopt;
  if (node.index && *node.index < std::uint64_t(table.Count()) &&
      table.NameAt(int(*node.index)) == *node.exactName)
    return int(*node.index);
  // With several records of this name and no usable index there is no telling which is meant, so
  // none is chosen and the node becomes a new record.
  if (byName.count(*node.exactName) == 1) return byName.find(*node.exactName)->second;
  return std::nullopt;
}

// Whether a package's name for a node is what it makes of name: the same,
// cut short to its longest allowed (Blender keeps 63 bytes), or with ".001"
// and the like after it (Blender's for a name that is taken). A node with
// no name is one the package names itself (Blender: "Node_" and the node's
// index).
bool PackageFormOf(const std::string& nodeName, const std::string& name) {
  std::string_view shown = nodeName;
  if (shown == name) return true;
  // For an empty name "Node_12" fits, but a bare "Node_" does not, since the size must exceed 5.
  if (name.empty())
    return shown.starts_with("Node_") && shown.size() > 5 &&
           std::all_of(shown.begin() + 5, shown.end(), [](char c) { return c >= '0' && c <= '9'; });
  // Asks for a dot and at least three digits at the very end: "gun.001" qualifies, "gun.01" does
  // not.
  if (const std::size_t dot = shown.rfind('.');
      dot != std::string_view::npos && shown.size() - dot >= 4 &&
      std::all_of(shown.begin() + std::ptrdiff_t(dot) + 1, shown.end(),
                  [](char c) { return c >= '0' && c <= '9'; })) {
    // The suffix stays off for the last test too, so a long name that was both cut short and
    // numbered is still recognised.
    shown = shown.substr(0, dot);
    if (shown == name) return true;
  }
  // A beginning counts as a cut name only from 40 bytes up. Without that bound, renaming
  // "gun_left" to "gun" would pass for shortening and the user's new name would be lost.
  return shown.size() >= 40 && name.size() > shown.size() && name.starts_with(shown);
}

}  // namespace

// The table is only read here. The result holds a complete new list of rows for ApplyGltfImport to
// put in place, so a Failure at any step leaves the table as it was.
Result<GltfImport> ImportGltf(std::string_view bytes, const HardpointTable& table,
                              const GltfImportOptions& options, const SideFileSize& sideFileSize) {
  const Result<Container> container = SplitContainer(bytes);
  if (!container) return container.AsStatus();
  // Each node is read as soon as its object is complete and then dropped, so
  // a table's worth of nodes never stands as a JSON tree; the other lists
  // are small.
  std::vector<Node> nodes;
  // Only the first bad node is remembered, and it is reported after the checks of the syntax, the
  // asset and the buffers. The nodes after it are dropped unread, as the import will fail anyway.
  std::optional<Status> nodeError;
  bool inNodes = false;
  const auto take = [&](int depth, Json::parse_event_t event, Json& value) {
    if (depth == 1 && event == Json::parse_event_t::key) {
      // Set anew at each top-level key, so it is true only while the value of "nodes" is being
      // parsed. A "nodes" key deeper in the file has a greater depth and does not touch it.
      inNodes = value.get_ref<const std::string&>() == "nodes";
      return true;
    }
    // Depth 2 inside "nodes" is an entry of the list. The parts of an entry lie deeper and must be
    // kept, or ReadNode would get an incomplete object.
    if (!inNodes || depth != 2) return true;
    // The start of an entry also comes by at depth 2. It has to return true there, as false would
    // make the parser skip the entry before it is built.
    if (event != Json::parse_event_t::object_end && event != Json::parse_event_t::array_end &&
        event != Json::parse_event_t::value)
      return true;
    if (!nodeError) {
      Result<Node> node = ReadNode(value, nodes.size());
      if (node)
        nodes.push_back(std::move(*node));
      else
        nodeError = node.AsStatus();
    }
    // False discards the entry just read, so document["nodes"] ends as an empty list and the
    // number of nodes is known only from the nodes vector.
    return false;
  };
  Json document;
  try {
    document = Json::parse(container->json.begin(), container->json.end(), take);
  } catch (const Json::exception& error) {
    // A syntax error, or a number beyond a double (out_of_range).
    std::string what = error.what();
    // The library's messages begin with a tag such as "[json.exception.parse_error.101] "; only
    // the text after it is of use to the reader.
    if (const std::size_t bracket = what.find("] "); bracket != std::string::npos)
      what = what.substr(bracket + 2);
    return Failure{"not valid JSON: " + what};
  } catch (const std::bad_alloc&) {
    return Failure{"not enough memory to read its JSON"};
  }
  if (!document.is_object()) return Failure{"not a glTF file (its JSON is not an object)"};
  const auto asset = document.find("asset");
  if (asset == document.end() || !asset->is_object() || !asset->contains("version") ||
      !(*asset)["version"].is_string() ||
      !(*asset)["version"].get_ref<const std::string&>().starts_with("2."))
    return Failure{"not a glTF 2.0 file (no \"asset\" of version 2.x)"};
  // Needs the parsed document but no nodes, and runs before the tree is built.
  if (Status buffers = CheckBuffers(document, *container, sideFileSize); !buffers) return buffers;
  if (document.contains("nodes") && !document["nodes"].is_array())
    return Failure{"\"nodes\" is not a list"};
  if (nodeError) return *nodeError;
  Result<NodeTree> read = ReadTree(std::move(nodes), CountOf(ArrayField(document, "meshes")));
  if (!read) return read.AsStatus();
  const NodeTree& tree = *read;
  const std::size_t count = tree.nodes.size();

  // The parent: tagged as ours, else a top-level node named after the mesh.
  std::optional<std::size_t> parent;
  // The first tagged top-level node in file order wins. Only the presence of the tag counts, not
  // its text.
  for (std::size_t n = 0; n < count && !parent; ++n)
    if (tree.parent[n] < 0 && tree.nodes[n].fileTag) parent = n;
  for (std::size_t n = 0; n < count && !parent; ++n)
    if (tree.parent[n] < 0 && !tree.nodes[n].hasMesh &&
        PackageFormOf(tree.nodes[n].name, options.parentName))
      parent = n;
  // Hardpoints: every node whose extras say it is one, and the empties under
  // the parent (at the top level when there is none), in file order.
  std::vector<std::size_t> candidates;
  for (std::size_t n = 0; n < count; ++n) {
    const Node& node = tree.nodes[n];
    // Passes over marker and hull nodes, the tagged parent, and cameras, skinned nodes and lights,
    // even if their extras hold a name.
    if (node.marker || node.hull || node.fileTag || node.other) continue;
    const bool tagged = node.exactName.has_value();
    // Only direct children of the parent count, not deeper ones. Without a parent, a top-level
    // node with children is taken for a group and left out. A parent found by name has no parent
    // itself and so fails this test.
    const bool placed = parent ? tree.parent[n] == std::ptrdiff_t(*parent)
                               : tree.parent[n] < 0 && node.children.empty();
    // A node with an extras name stays a candidate when it was moved elsewhere in the tree or
    // given a mesh; an untagged one must be in place and have no mesh.
    if (tagged || (placed && !node.hasMesh)) candidates.push_back(n);
  }

  std::multimap<std::u16string, int> byName;
  // Names may repeat in the table, hence the multimap. Equal names keep the order in which they
  // are put in, which here is index order.
  for (int i = 0; i < table.Count(); ++i) byName.emplace(table.NameAt(i), i);
  // Which record each candidate stands for: extras first, the node whose name
  // is still the record's winning a record two claim; then names.
  std::vector<std::optional<int>> record(candidates.size());
  // The reverse of record: for each table index the position in candidates (not the node's index)
  // that claimed it, or -1. The two are always set together, so one record has at most one node.
  std::vector<std::ptrdiff_t> claimedBy(std::size_t(table.Count()), -1);
  // Say "gun.001", a copy of "gun", comes first in the file and both name record 3. Pass 0 skips
  // the copy as its name differs, and "gun" claims 3; in pass 1 the copy finds 3 taken and stays
  // without a record. If "gun" was deleted, the copy gets 3 in pass 1.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t c = 0; c < candidates.size(); ++c) {
      const Node& node = tree.nodes[candidates[c]];
      const std::optional<int> wanted = ExtrasRecord(node, table, byName);
      if (!wanted || claimedBy[std::size_t(*wanted)] >= 0) continue;
      // First pass: only nodes that kept the record's name.
      if (pass == 0 && ToUtf16(node.name) != *node.exactName) continue;
      claimedBy[std::size_t(*wanted)] = std::ptrdiff_t(c);
      record[c] = wanted;
    }
  }
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    const Node& node = tree.nodes[candidates[c]];
    // A node with an extras name that got no record is not tried by its shown name: it is a copy,
    // or stands for a record the table lacks, and is added as new.
    if (record[c] || node.exactName) continue;
    // Records of one name go out in index order: with "a" at 2 and 5, the first node "a" gets 2,
    // the second 5, and a third becomes new.
    const auto [first, last] = byName.equal_range(ToUtf16(node.name));
    for (auto it = first; it != last; ++it) {
      if (claimedBy[std::size_t(it->second)] >= 0) continue;
      claimedBy[std::size_t(it->second)] = std::ptrdiff_t(c);
      record[c] = it->second;
      break;
    }
  }

  const FrameChange frame = MakeFrameChange(options.placement);
  GltfImport result;
  // Each candidate's floats, in the mesh's frame.
  std::vector<FileFloats> floats(candidates.size());
  std::vector<std::u16string> names(candidates.size());
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    const std::size_t n = candidates[c];
    const Node& node = tree.nodes[n];
    const std::string where = NodeWhere(n, node.name);
    const Affine& world = tree.world[n];
    if (!IsFinite(world)) return Failure{where + ": its transform is not finite (NaN or infinity)"};
    // The small allowance is for rounding gathered while multiplying down the tree. The mesh's own
    // transform has no room for a perspective row, so anything more is refused.
    if (std::abs(world.a[3][0]) > 1e-9 || std::abs(world.a[3][1]) > 1e-9 ||
        std::abs(world.a[3][2]) > 1e-9 || std::abs(world.a[3][3] - 1) > 1e-9)
      return Failure{where +
                     ": its matrix is a projection, not a placement (last row not 0, 0, 0, 1)"};
    // Tested for finite values again below, since a change of units can push a very large finite
    // number over the limit.
    Affine mesh = FromGltf(frame, world);
    if (!IsFinite(mesh))
      return Failure{where + ": its transform is not finite in the mesh's units"};
    // If the shown name is just what a package makes of the stored one, the table's full name is
    // restored, for instance where it was cut short. A real rename, "gun" to "cannon", fails this
    // test and takes the shown name.
    if (node.exactName && record[c] && PackageFormOf(node.name, ToUtf8(*node.exactName))) {
      names[c] = table.NameAt(*record[c]);
    } else {
      // A new node, or a copy of one whose record another node kept: the
      // name the package shows, so a copy does not take the name again.
      names[c] = ToUtf16(node.name);
    }
    if (names[c].find(u'\0') != std::u16string::npos)
      return Failure{where + ": a NUL character in its name"};
    // A node that has not moved gets the table's own floats bit for bit. Computing them again
    // would alter last digits and report every untouched record as moved. This must come before
    // the scale test, so a record that was never quite orthonormal still comes back unchanged.
    if (record[c] && SameAsRecord(mesh, ExportableTransform(table, *record[c]))) {
      floats[c] = table.FileFloatsAt(*record[c]);
      continue;
    }
    if (ScaleError(mesh) > kScaleTolerance) {
      char lengths[96];
      std::snprintf(lengths, sizeof lengths, "%.6g, %.6g, %.6g", ColumnLength(mesh, 0),
                    ColumnLength(mesh, 1), ColumnLength(mesh, 2));
      if (!options.normalize)
        return Failure{
            where + " is scaled or sheared (axis lengths " + lengths +
            "): a hardpoint's transform has no scale; set it to 1, or normalize to remove it"};
      // Reached only with options.normalize set. Each node changed this way leaves a warning, so
      // the removal is not silent.
      const std::optional<Affine> rotation = WithoutScale(mesh);
      if (!rotation)
        return Failure{where + " is scaled to nothing (axis lengths " + lengths +
                       "): it has no rotation"};
      mesh = *rotation;
      result.warnings.push_back(where + ": its scale (axis lengths " + lengths + ") was removed");
    }
    // The values were finite as doubles, but one such as 1e39 becomes infinity as a float, which
    // the next test catches.
    floats[c] = FileFloatsFromTransform(ToRecord(mesh));
    if (!std::all_of(floats[c].begin(), floats[c].end(), [](float f) { return std::isfinite(f); }))
      return Failure{where + ": its transform is beyond what a float holds (3.4e38)"};
  }

  // The new table: the records in their order (those no node stands for
  // kept or dropped), then the new nodes in file order.
  std::vector<int> newIndex(std::size_t(table.Count()), -1);
  for (int i = 0; i < table.Count(); ++i) {
    const std::ptrdiff_t c = claimedBy[std::size_t(i)];
    if (c < 0 && !options.keepMissing) {
      // A removed record has no place in the new rows, so this change carries its old index; the
      // other kinds carry the new one.
      result.changes.push_back({GltfChange::Removed, i, table.NameAt(i), {}});
      continue;
    }
    // The place in the new table, which moves up past removed records: with 0, 1, 2 and record 1
    // removed, record 2 lands at 1.
    const int at = int(result.rows.size());
    newIndex[std::size_t(i)] = at;
    if (c < 0) {
      // A record kept without a node goes over as it is and is not listed as a change.
      result.rows.push_back({table.NameAt(i), table.FileFloatsAt(i)});
      continue;
    }
    result.rows.push_back({names[std::size_t(c)], floats[std::size_t(c)]});
    const FileFloats old = table.FileFloatsAt(i);
    // Compares bits, not values, so 0 and -0 count as different. A record can be listed both as
    // moved and as renamed.
    if (std::memcmp(old.data(), floats[std::size_t(c)].data(), sizeof old) != 0)
      result.changes.push_back({GltfChange::Moved, at, names[std::size_t(c)], {}});
    if (names[std::size_t(c)] != table.NameAt(i))
      result.changes.push_back({GltfChange::Renamed, at, names[std::size_t(c)], table.NameAt(i)});
  }
  // New nodes go after all the old records, so adding one does not shift any existing index.
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    if (record[c]) continue;
    result.changes.push_back({GltfChange::Added, int(result.rows.size()), names[c], {}});
    result.rows.push_back({names[c], floats[c]});
  }
  return result;
}

// The import is the whole new table, not a list of differences, so the old records are cleared
// first and the indices follow the order of the rows. Changes made to the table after ImportGltf
// ran are lost here.
void ApplyGltfImport(HardpointTable& table, const GltfImport& import) {
  table.Clear();
  table.Reserve(int(import.rows.size()));
  for (const GltfImport::Row& row : import.rows) table.AddFromFile(row.name, row.floats);
}

std::string GltfChangeSummary(const GltfImport& import) {
  // Indexed by change.kind, as counts is, so the order of the words must match the values of the
  // kinds in GltfChange, and a new kind needs an entry in both.
  static const char* const kWords[] = {"added", "removed", "moved", "renamed"};
  std::string text;
  int counts[4] = {0, 0, 0, 0};
  for (const GltfChange& change : import.changes) {
    ++counts[change.kind];
    text += kWords[change.kind];
    text += ": ";
    if (change.kind == GltfChange::Renamed) text += Shown(ToUtf8(change.oldName)) + " -> ";
    text += Shown(ToUtf8(change.name));
    // The wording follows what index means for each kind: the place in the old table for a removed
    // record, in the new one for the rest.
    text += change.kind == GltfChange::Removed ? " (was index " : " (index ";
    text += std::to_string(change.index) + ")\n";
  }
  // The totals are written even when nothing changed, so the text is never empty: "0 added, 0
  // removed, 0 moved, 0 renamed".
  text += std::to_string(counts[0]) + " added, " + std::to_string(counts[1]) + " removed, " +
          std::to_string(counts[2]) + " moved, " + std::to_string(counts[3]) + " renamed\n";
  return text;
}
