/*
 * Does the transform arithmetic and the text coding that glTF files need. FromRecord lifts a
 * stored matrix into column-vector form, ToGltf or FromGltf conjugates it with the pair of
 * matrices from MakeFrameChange, and ToRecord rounds the result to floats. The base64 and percent
 * coders hold no state, and the decoders return no value at all when they meet a bad digit, never
 * a partial result.
 */
#include "gltf/gltf_detail.h"

namespace gltf_detail {

Affine IdentityAffine() {
  Affine out{};
  for (int k = 0; k < 4; ++k) out.a[k][k] = 1;
  return out;
}

Affine Multiply(const Affine& left, const Affine& right) {
  Affine out{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += left.a[r][k] * right.a[k][c];
      out.a[r][c] = sum;
    }
  return out;
}

Affine FromRecord(const Matrix4& transform) {
  Affine out{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.a[r][c] = double(transform.m[c][r]);
  return out;
}

Matrix4 ToRecord(const Affine& transform) {
  // The identity supplies the last column, which the loop skips. The x position a[0][3] lands in
  // m[3][0].
  Matrix4 out = Identity();
  for (int row = 0; row < 4; ++row)
    for (int k = 0; k < 3; ++k) out.m[row][k] = float(transform.a[k][row]);
  return out;
}

namespace {

Affine FromLinear(const std::array<double, 9>& m) {
  Affine out = IdentityAffine();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.a[r][c] = m[std::size_t(r * 3 + c)];
  return out;
}

// The inverse of the linear part of a placement: a scaled orthogonal matrix,
// so its transpose over the square of its scale.
Affine InverseOfScaledOrthogonal(const Affine& m) {
  // Squared length of the first column, which serves for all three because the scale is uniform. A
  // scale of 2 gives 4, so an entry of 2 inverts to 2 / 4 = 0.5; the scale must not be zero.
  double scale2 = 0;
  for (int r = 0; r < 3; ++r) scale2 += m.a[r][0] * m.a[r][0];
  Affine out = IdentityAffine();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.a[r][c] = m.a[c][r] / scale2;
  return out;
}

}  // namespace

FrameChange MakeFrameChange(const ModelPlacement& placement) {
  ModelPlacement upOnly;
  upOnly.up = placement.up;
  const Affine turn = FromLinear(upOnly.Matrix());  // model -> mesh-oriented, Y up
  const Affine whole = FromLinear(placement.Matrix());
  FrameChange frame;
  frame.upTurn = turn;
  // The turn leads from the model to glTF and the whole placement from the model to the mesh, so
  // undoing the turn and then applying the placement leads from glTF to the mesh. The right factor
  // acts first.
  frame.fromGltf = Multiply(whole, InverseOfScaledOrthogonal(turn));
  frame.toGltf = InverseOfScaledOrthogonal(frame.fromGltf);
  return frame;
}

Affine ToGltf(const FrameChange& frame, const Affine& mesh) {
  return Multiply(Multiply(frame.toGltf, mesh), frame.fromGltf);
}

Affine FromGltf(const FrameChange& frame, const Affine& gltf) {
  return Multiply(Multiply(frame.fromGltf, gltf), frame.toGltf);
}

namespace {
constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string Base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16 |
                            std::uint32_t(std::uint8_t(bytes[i + 1])) << 8 |
                            std::uint8_t(bytes[i + 2]);
    for (int k = 3; k >= 0; --k) out += kBase64Digits[(v >> (6 * k)) & 63];
  }
  if (const std::size_t left = bytes.size() - i; left > 0) {
    // One byte fills two digits and two bytes fill three, with zeros for the missing bits: "M"
    // (0x4D) becomes "TQ==".
    std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    if (left == 2) v |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
    out += kBase64Digits[(v >> 18) & 63];
    out += kBase64Digits[(v >> 12) & 63];
    out += left == 2 ? kBase64Digits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> FromBase64(std::string_view text) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  // A single digit left over carries six bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t v = 0;
  int bits = 0;
  for (char c : text) {
    const int digit = Base64Value(c);
    if (digit < 0) return std::nullopt;
    // At most 12 bits are pending here, so older ones may shift out of the top. "TQ" brings 12:
    // one byte is written and the last 4 are dropped.
    v = (v << 6) | std::uint32_t(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((v >> bits) & 0xFF);
    }
  }
  return out;
}

std::optional<std::string> PercentDecoded(std::string_view uri) {
  std::string out;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] != '%') {
      out += uri[i];
      continue;
    }
    // Both digits must be present: "%20" becomes a space, while "%2" at the end fails the whole
    // call.
    if (i + 2 >= uri.size()) return std::nullopt;
    const int high = HexValue(uri[i + 1]), low = HexValue(uri[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += char(high * 16 + low);
    i += 2;
  }
  return out;
}

std::string PercentEncoded(std::string_view name) {
  std::string out;
  for (char c : name) {
    // Unsigned, because a plain char may be negative and would then index the digit table out of
    // range. Each byte of a UTF-8 name is escaped alone, and a slash is escaped too.
    const unsigned char u = static_cast<unsigned char>(c);
    const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                       u == '-' || u == '_' || u == '.' || u == '~';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += "0123456789ABCDEF"[u >> 4];
      out += "0123456789ABCDEF"[u & 15];
    }
  }
  return out;
}

}  // namespace gltf_detail
