// For tests: all a host can learn from a hardpoint view, exactly, as text,
// so a view kept up to date through its caches can be compared with one
// built afresh. Doubles are written in hexadecimal: any difference shows.
#pragma once

#include <ios>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "view/view_model.h"

namespace view_testing {

// Every call a paint makes, one line each.
class TracingCanvas : public ViewCanvas {
 public:
  explicit TracingCanvas(std::ostringstream& trace) : out(trace) {}
  void BeginPane(Pane pane, const ViewRect& area) override {
    out << "pane " << PaneTitle(pane) << ' ' << area.x << ' ' << area.y << ' ' << area.width << ' '
        << area.height << '\n';
  }
  void EndPane() override { out << "end\n"; }
  void Line(ViewPoint from, ViewPoint to, Ink ink, bool dashed) override {
    out << "line " << from.x << ' ' << from.y << ' ' << to.x << ' ' << to.y << ' '
        << static_cast<int>(ink) << ' ' << dashed << '\n';
  }
  void Marker(ViewPoint at, int index, MarkerKind kind) override {
    out << "marker " << at.x << ' ' << at.y << ' ' << index << ' ' << static_cast<int>(kind)
        << '\n';
  }
  void Label(ViewPoint at, const std::u16string& text, bool current) override {
    out << "label " << at.x << ' ' << at.y << ' ' << current;
    for (char16_t c : text) out << ' ' << static_cast<int>(c);
    out << '\n';
  }
  void Caption(ViewPoint at, const std::string& text) override {
    out << "caption " << at.x << ' ' << at.y << ' ' << text << '\n';
  }

 private:
  std::ostringstream& out;
};

// The captions a paint draws, with the boxes they take, and the plates
// under texts, per pane.
class CaptionCanvas : public ViewCanvas {
 public:
  struct Box {
    Pane pane;
    std::string text;
    ViewRect area;
  };
  void BeginPane(Pane p, const ViewRect&) override { pane = p; }
  void EndPane() override {}
  void Line(ViewPoint, ViewPoint, Ink, bool) override {}
  void Marker(ViewPoint, int, MarkerKind) override {}
  void Label(ViewPoint, const std::u16string&, bool) override {}
  void Caption(ViewPoint at, const std::string& text) override {
    const std::u16string wide(text.begin(), text.end());
    captions.push_back({pane, text, HardpointView::TextArea(at, TextWidth(wide, true))});
  }
  void Plate(const ViewRect& area) override { plates.push_back({pane, {}, area}); }
  // How many captions in pane p say text.
  int Count(Pane p, const std::string& text) const {
    int n = 0;
    for (const Box& c : captions) n += c.pane == p && c.text == text;
    return n;
  }
  Pane pane = Pane::Top;
  std::vector<Box> captions, plates;
};

// The counts and the fit, where hardpoints 0 to count - 1 and the ghost are
// drawn in each pane, and, with paint, every call of a thinned paint and of
// one with every marker.
inline std::string Snapshot(const HardpointView& view, int count, bool paint = true) {
  std::ostringstream out;
  out << std::hexfloat;
  auto axes = [&](const std::optional<ViewAxes>& a) {
    if (!a) {
      out << " none\n";
      return;
    }
    out << ' ' << a->origin.x << ' ' << a->origin.y;
    for (const ViewPoint& end : a->ends) out << ' ' << end.x << ' ' << end.y;
    out << '\n';
  };
  out << "shown " << view.Shown() << " left out " << view.LeftOut() << " scale " << view.Scale()
      << " grid " << view.GridStep() << '\n';
  for (Pane pane : kPanes) {
    out << PaneTitle(pane) << " ghost";
    axes(view.GhostAxes(pane));
    for (int i = 0; i < count; ++i) {
      out << i;
      axes(view.AxesOf(pane, i));
    }
  }
  if (paint) {
    TracingCanvas canvas(out);
    view.Paint(canvas);
    out << "every marker\n";
    view.Paint(canvas, false);
  }
  return out.str();
}

}  // namespace view_testing
