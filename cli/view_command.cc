#include "cli/view_command.h"

#include <charconv>

#include "cli/argument_path.h"
#include "cli/command_support.h"
#include "cli/mesh_file.h"
#include "hardpoints/utf.h"
#include "iff/file_io.h"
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

// Two decimals, "." whatever the locale.
std::string Number(double value) {
  char buffer[64];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string Colour(Ink ink) {
  static constexpr char kHex[] = "0123456789abcdef";
  const Rgb c = InkColour(ink);
  std::string text = "#";
  for (std::uint8_t v : {c.r, c.g, c.b}) {
    text += kHex[v >> 4];
    text += kHex[v & 15];
  }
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

class SvgCanvas : public ViewCanvas {
 public:
  explicit SvgCanvas(std::string& out) : out(out) {}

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

  void Line(ViewPoint from, ViewPoint to, Ink ink, bool dashed) override {
    out += "<line x1=\"" + Number(from.x) + "\" y1=\"" + Number(from.y) + "\" x2=\"" +
           Number(to.x) + "\" y2=\"" + Number(to.y) + "\" stroke=\"" + Colour(ink) + "\"";
    if (ink != Ink::Grid) out += " stroke-width=\"2\"";
    if (dashed) out += " stroke-dasharray=\"4 3\"";
    out += "/>\n";
  }

  void Marker(ViewPoint at, int index, MarkerKind kind) override {
    const double r = HardpointView::kMarkerRadius + (kind == MarkerKind::Plain ? 0 : 1);
    out +=
        "<circle cx=\"" + Number(at.x) + "\" cy=\"" + Number(at.y) + "\" r=\"" + Number(r) + "\"";
    switch (kind) {
      case MarkerKind::Ghost:
        out += " class=\"ghost\" fill=\"none\" stroke=\"" + Colour(Ink::Ghost) +
               "\" stroke-dasharray=\"3 2\"/>\n";
        return;
      case MarkerKind::Current:
        out += " class=\"marker current\" fill=\"" + Colour(Ink::Current) + "\"";
        break;
      case MarkerKind::Plain:
        out += " class=\"marker\" fill=\"" + Colour(Ink::Marker) + "\"";
        break;
    }
    out += " stroke=\"#000000\" data-index=\"" + std::to_string(index) + "\" data-pane=\"" +
           PaneId(pane) + "\"/>\n";
  }

  void Label(ViewPoint at, const std::u16string& text, bool current) override {
    out += "<text x=\"" + Number(at.x) + "\" y=\"" + Number(at.y) + "\" fill=\"" +
           Colour(Ink::Text) + "\"" + (current ? " font-weight=\"bold\"" : "") + ">" +
           XmlText(text) + "</text>\n";
  }

  void Caption(ViewPoint at, const std::string& text) override {
    out += "<text x=\"" + Number(at.x) + "\" y=\"" + Number(at.y) + "\" fill=\"" +
           Colour(Ink::Text) + "\" font-weight=\"bold\">" + XmlText(ToUtf16(text)) + "</text>\n";
  }

 private:
  std::string& out;
  Pane pane = Pane::Top;
};

}  // namespace

std::string ViewSvg(HardpointView& view, double width, double height, const std::string& title) {
  view.Layout(width, height);
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      Number(width) + "\" height=\"" + Number(height) + "\" viewBox=\"0 0 " + Number(width) + " " +
      Number(height) + "\" font-family=\"sans-serif\" font-size=\"11\">\n<title>" +
      XmlText(ToUtf16(title)) + "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"" +
      Colour(Ink::Frame) + "\"/>\n";
  SvgCanvas canvas(out);
  // A picture is not redrawn at a pixel grid: every marker is kept.
  view.Paint(canvas, false);
  out += "</svg>\n";
  return out;
}

int ViewCommand(const Request& request, Console console) {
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
  const std::string svg = ViewSvg(view, kSvgWidth, kSvgHeight, request.file);
  if (!request.output || *request.output == kStandardStream) {
    console.out << svg;
    return kExitSuccess;
  }
  if (std::error_code error = WriteWholeFile(ArgumentPath(*request.output), svg.data(), svg.size()))
    return FileError(console, *request.output, error.message());
  return kExitSuccess;
}
