#include "cli/view_command.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <vector>

// Debian's stb writes the hull's pictures as PNG, in memory only.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include "cli/argument_path.h"
#include "cli/command_support.h"
#include "cli/hex_digit.h"
#include "cli/mesh_file.h"
#include "cli/message_text.h"
#include "hardpoints/utf.h"
#include "cli/model_options.h"
#include "view/view_model.h"

namespace {

constexpr double kSvgWidth = 960, kSvgHeight = 720;

// Text as XML character data: markup characters escaped, and the code points
// XML does not allow (a name in a damaged file may hold any) replaced.
std::string XmlText(std::u16string_view text) {
  std::u16string clean(text);
  for (char16_t& c : clean) {
    const bool allowed = c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r';
    if (!allowed || c == 0xFFFE || c == 0xFFFF) c = 0xFFFD;
  }
  std::string escaped;
  for (char c : ToUtf8(clean)) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Two decimals, "." whatever the locale, appended to out.
void AppendNumber(std::string& out, double value) {
  char buffer[64];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  if (error == std::errc()) {
    out.append(buffer, end);
  } else {
    out += '0';
  }
}

std::string Number(double value) {
  std::string text;
  AppendNumber(text, value);
  return text;
}

void AppendColour(std::string& out, Ink ink) {
  const Rgb c = InkColour(ink);
  out += '#';
  for (std::uint8_t v : {c.r, c.g, c.b}) {
    out += HexDigit(v >> 4);
    out += HexDigit(v);
  }
}

std::string Colour(Ink ink) {
  std::string text;
  AppendColour(text, ink);
  return text;
}

const char* PaneId(Pane pane) {
  switch (pane) {
    case Pane::Top:
      return "top";
    case Pane::Front:
      return "front";
    case Pane::Side:
      return "side";
    default:
      return "perspective";
  }
}

// RFC 4648 base64, for a data URL.
std::string Base64(const std::vector<unsigned char>& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t n = std::uint32_t(bytes[i]) << 16 |
                            (i + 1 < bytes.size() ? std::uint32_t(bytes[i + 1]) << 8 : 0) |
                            (i + 2 < bytes.size() ? std::uint32_t(bytes[i + 2]) : 0);
    out += kDigits[n >> 18 & 63];
    out += kDigits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

// The image as PNG; empty when it has no pixels or stb fails.
std::vector<unsigned char> Png(const ViewImage& image) {
  std::vector<unsigned char> png;
  if (image.width <= 0 || image.height <= 0) return png;
  auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<const unsigned char*>(data);
    static_cast<std::vector<unsigned char>*>(context)->insert(
        static_cast<std::vector<unsigned char>*>(context)->end(), bytes, bytes + size);
  };
  if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(),
                              image.width * 4))
    png.clear();
  return png;
}

class SvgCanvas : public ViewCanvas {
 public:
  explicit SvgCanvas(std::string& text) : out(text) {}

  void BeginPane(Pane p, const ViewRect& a) override {
    pane = p;
    const std::string box = "x=\"" + Number(a.x) + "\" y=\"" + Number(a.y) + "\" width=\"" +
                            Number(a.width) + "\" height=\"" + Number(a.height) + "\"";
    out += "<clipPath id=\"clip-" + std::string(PaneId(p)) + "\"><rect " + box + "/></clipPath>\n";
    out += "<g class=\"pane\" id=\"" + std::string(PaneId(p)) + "\" clip-path=\"url(#clip-" +
           PaneId(p) + ")\">\n";
    out += "<rect " + box + " fill=\"" + Colour(Ink::Background) + "\"/>\n";
  }

  void EndPane() override { out += "</g>\n"; }

  // The hull: a PNG of the pane's pixels, its size set by the pane, not the
  // model's triangles.
  void Image(ViewPoint corner, const ViewImage& image) override {
    const std::vector<unsigned char> png = Png(image);
    if (png.empty()) return;
    out += "<image class=\"hull\" x=\"" + Number(corner.x) + "\" y=\"" + Number(corner.y) +
           "\" width=\"" + std::to_string(image.width) + "\" height=\"" +
           std::to_string(image.height) + "\" href=\"data:image/png;base64,";
    out += Base64(png);
    out += "\"/>\n";
  }

  void Plate(const ViewRect& r) override {
    out += "<rect class=\"plate\" x=\"" + Number(r.x) + "\" y=\"" + Number(r.y) + "\" width=\"" +
           Number(r.width) + "\" height=\"" + Number(r.height) + "\" fill=\"" +
           Colour(Ink::Background) + "\"/>\n";
  }

  // Lines and markers are most of a crowded picture: appended piece by
  // piece, with no text made on the way.
  void Line(ViewPoint from, ViewPoint to, Ink ink, bool dashed) override {
    out += "<line x1=\"";
    AppendNumber(out, from.x);
    out += "\" y1=\"";
    AppendNumber(out, from.y);
    out += "\" x2=\"";
    AppendNumber(out, to.x);
    out += "\" y2=\"";
    AppendNumber(out, to.y);
    out += "\" stroke=\"";
    AppendColour(out, ink);
    out += '"';
    if (ink != Ink::Grid) out += " stroke-width=\"2\"";
    if (dashed) out += " stroke-dasharray=\"4 3\"";
    out += "/>\n";
  }

  void Marker(ViewPoint at, int index, MarkerKind kind) override {
    const double r = HardpointView::kMarkerRadius + (kind == MarkerKind::Plain ? 0 : 1);
    out += "<circle cx=\"";
    AppendNumber(out, at.x);
    out += "\" cy=\"";
    AppendNumber(out, at.y);
    out += "\" r=\"";
    AppendNumber(out, r);
    out += '"';
    switch (kind) {
      case MarkerKind::Ghost:
        out += " class=\"ghost\" fill=\"none\" stroke=\"";
        AppendColour(out, Ink::Current);
        out += "\" stroke-dasharray=\"3 2\"/>\n";
        return;
      case MarkerKind::Current:
        out += " class=\"marker current\" fill=\"";
        AppendColour(out, Ink::Current);
        out += '"';
        break;
      case MarkerKind::Plain:
        out += " class=\"marker\" fill=\"";
        AppendColour(out, Ink::Marker);
        out += '"';
        break;
      case MarkerKind::Hidden:
        out += " class=\"marker hidden\" fill=\"";
        AppendColour(out, Ink::Hidden);
        out += '"';
        break;
    }
    out += kind == MarkerKind::Hidden ? " stroke=\"#a0a0a0\" data-index=\"" : " stroke=\"#000000\" data-index=\"";
    char digits[16];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, index).ptr);
    out += "\" data-pane=\"";
    out += PaneId(pane);
    out += "\"/>\n";
  }

  void Label(ViewPoint at, const std::u16string& text, bool current) override {
    // The current name over a halo of the background, so it stays readable
    // where it crosses axes and other markers: its outline drawn under the
    // fill.
    const std::string halo =
        " font-weight=\"bold\" stroke=\"" + Colour(Ink::Background) +
        "\" stroke-width=\"3\" stroke-linejoin=\"round\" paint-order=\"stroke\"";
    out += "<text x=\"" + Number(at.x) + "\" y=\"" + Number(at.y) + "\" fill=\"" +
           Colour(Ink::Text) + "\"" + (current ? halo : std::string()) + ">" + XmlText(text) +
           "</text>\n";
  }

  void Caption(ViewPoint at, const std::string& text) override {
    // Marked apart from the names, for whoever reads the picture back.
    out += "<text class=\"caption\" x=\"" + Number(at.x) + "\" y=\"" + Number(at.y) + "\" fill=\"" +
           Colour(Ink::Text) + "\" font-weight=\"bold\">" + XmlText(ToUtf16(text)) + "</text>\n";
  }

 private:
  std::string& out;
  Pane pane = Pane::Top;
};

// The file's name without its folders, for the picture's title: a drawing
// people pass around should not carry where it came from (a home folder
// names its user). The platform's own path rules say where the name starts.
std::string FileNameOf(const std::string& file) {
  const std::u8string name = ArgumentPath(file).filename().u8string();
  return std::string(name.begin(), name.end());
}

}  // namespace

std::string ViewSvg(HardpointView& view, double width, double height, const std::string& title,
                    bool everyMarker) {
  view.Layout(width, height);
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      Number(width) + "\" height=\"" + Number(height) + "\" viewBox=\"0 0 " + Number(width) + " " +
      Number(height) + "\" font-family=\"sans-serif\" font-size=\"11\">\n<title>" +
      XmlText(ToUtf16(title)) + "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"" +
      Colour(Ink::Frame) + "\"/>\n";
  SvgCanvas canvas(out);
  // As the editor draws it: one marker per few pixels, so a crowded table
  // gives a picture a viewer opens, its size set by the panes, not the table.
  view.Paint(canvas, !everyMarker);
  out += "</svg>\n";
  return out;
}

int ViewCommand(const ViewRequest& request, Console console) {
  // Picking is optional here, but two picks are refused as everywhere else.
  const bool picks = !request.name.empty() || request.index;
  if (Status pick = CheckPick(request, "--select"); picks && !pick)
    return Usage(console, pick.Error());
  MeshFile mesh;
  if (Status loaded = mesh.Load(request.file, console.in); !loaded)
    return FileError(console, request.file, loaded.Error());
  int current = -1;
  if (picks) {
    const Result<int> picked = PickOne(mesh, request);
    if (!picked) return Refused(console, request.file, picked.Error());
    current = *picked;
  }
  HardpointView view;
  view.Build(mesh.Table(), current, std::nullopt);
  if (request.model) {
    // As check reads it: a placement that is none is a usage error.
    const Result<ModelPlacement> placement = PlacementFromOptions(request);
    if (!placement) return Usage(console, placement.Error());
    std::size_t skipped = 0;
    Result<ModelMesh> loaded = LoadPlacedModel(request, &skipped);
    if (!loaded) return FileError(console, {}, loaded.Error());
    if (skipped > 0)
      console.err << "hardpoints: " << *request.model << ": " << skipped
                  << " triangles left out, with a corner that is not a finite number\n";
    view.SetModel(std::make_shared<const ModelMesh>(std::move(*loaded)),
                  FileNameOf(*request.model) + ", " + placement->Words());
  }
  const std::string svg =
      ViewSvg(view, kSvgWidth, kSvgHeight, FileNameOf(request.file), request.everyMarker);
  return WriteOutput(request, console, [&](std::ostream& out) { out << svg; });
}
