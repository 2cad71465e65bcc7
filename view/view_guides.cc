// What tells how to read a pane: its title and notes, the axes' directions,
// the origin, the scale, what the marks mean and what could not be drawn.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "view/pane_drawing.h"
#include "view/view_model.h"

namespace {

constexpr double kTriadPixels = 22;
constexpr double kOriginPixels = 5;  // half the origin's cross
constexpr const char* kAxisLetters[3] = {"X", "Y", "Z"};

// How far the triad's hub sits in from the pane's bottom-left corner.
double TriadInset(Pane pane) { return pane == Pane::Perspective ? 34 : 14; }

// The legend's entries, each a swatch of the mark's colour and a word.
struct LegendEntry {
  Ink ink;
  bool dashed;
  const char* text;
  bool newLine = false;  // starts a line of its own group
};
// A marker's strokes are its own axes: +Z is the way it points (Pitch -90
// turns it straight up), +Y its up, +X its right.
constexpr LegendEntry kLegend[] = {{Ink::Marker, false, "hardpoint"},
                                   {Ink::Current, false, "current"},
                                   {Ink::Current, true, "edit not applied"},
                                   {Ink::AxisZ, false, "forward", true},
                                   {Ink::AxisY, false, "up"},
                                   {Ink::AxisX, false, "right"}};
constexpr double kSwatch = 12, kAfterSwatch = 4, kBetween = 12;

double EntryWidth(PaneDrawing& drawing, int entry) {
  return kSwatch + kAfterSwatch + drawing.CaptionWidth(kLegend[entry].text);
}

// The legend's entries in lines from left, each line as long as right
// allows, and a group on lines of its own.
std::vector<std::vector<int>> LegendLines(PaneDrawing& drawing, double left, double right) {
  std::vector<std::vector<int>> lines(1);
  double x = left;
  for (int e = 0; e < static_cast<int>(std::size(kLegend)); ++e) {
    const double width = EntryWidth(drawing, e);
    if ((x + width > right || kLegend[e].newLine) && !lines.back().empty()) {
      lines.emplace_back();
      x = left;
    }
    lines.back().push_back(e);
    x += width + kBetween;
  }
  return lines;
}

// One line of the legend on its plate, from left along baseline.
void PaintLegendLine(PaneDrawing& drawing, const std::vector<int>& entries, double left,
                     double baseline) {
  double end = left;
  for (int e : entries) end += EntryWidth(drawing, e) + kBetween;
  drawing.Plate(HardpointView::TextArea({left, baseline}, end - kBetween - left));
  double x = left;
  for (int e : entries) {
    const LegendEntry& entry = kLegend[e];
    const double middle = baseline - 4;
    if (entry.dashed) {
      drawing.Line({x, middle}, {x + kSwatch, middle}, entry.ink, true);
    } else {
      for (double dy : {-2.0, 0.0, 2.0})
        drawing.Line({x, middle + dy}, {x + kSwatch, middle + dy}, entry.ink, false);
    }
    const std::string text = entry.text;
    drawing.Caption({x + kSwatch + kAfterSwatch, baseline}, text);
    x += kSwatch + kAfterSwatch + drawing.CaptionWidth(text) + kBetween;
  }
}

}  // namespace

// The title, and under it, each on a line of its own, what else is drawn
// and what is left out.
double HardpointView::PaintTitle(PaneDrawing& drawing, Pane pane) const {
  const ViewRect& a = Area(pane);
  drawing.Caption({a.x + 6, a.y + 14}, PaneTitle(pane));
  double line = a.y + 14;
  if (pane == notePane && !note.empty()) {
    line += kLineStep;
    drawing.Plated({a.x + 6, line}, note);
  }
  if (pane == Pane::Perspective) {
    if (model) {
      line += kLineStep;
      drawing.Plated({a.x + 6, line}, "model: " + modelWords);
    }
    if (leftOut > 0) {
      line += kLineStep;
      drawing.Plated({a.x + 6, line},
                     std::to_string(leftOut) + " left out: not finite or too large");
    }
  }
  return line;
}

// Each axis's + direction as this pane shows it, the perspective one
// foreshortened by the camera.
ViewPoint HardpointView::PaintTriad(PaneDrawing& drawing, Pane pane) const {
  const ViewRect& a = Area(pane);
  const bool flat = pane != Pane::Perspective;
  const double inset = TriadInset(pane);
  const ViewPoint hub{a.x + inset, a.y + a.height - inset};
  for (int k = 0; k < 3; ++k) {
    double dx = 0, dy = 0;
    if (flat) {
      const Plane plane = PlaneOf(pane);
      if (k == plane.across) {
        dx = 1;
      } else if (k == plane.up) {
        dy = -1;
      } else {
        continue;  // straight out of the pane
      }
    } else {
      dx = camera.right[k];
      dy = -camera.up[k];
    }
    const ViewPoint tip{hub.x + kTriadPixels * dx, hub.y + kTriadPixels * dy};
    drawing.Line(hub, tip, kAxisInks[k], false);
    const double length = std::hypot(dx, dy);
    const double ux = length > 1e-3 ? dx / length : 0, uy = length > 1e-3 ? dy / length : 0;
    drawing.Caption(
        {tip.x + 8 * ux - drawing.CaptionWidth(kAxisLetters[k]) / 2, tip.y + 8 * uy + 4},
        kAxisLetters[k]);
  }
  return hub;
}

void HardpointView::PaintOrigin(PaneDrawing& drawing, Pane pane) const {
  // Nothing to place, nothing to measure from.
  if (items.empty() && !ghost) return;
  const double zero[3] = {0, 0, 0};
  const std::optional<ViewPoint> o = Project(pane, zero);
  if (!o || !Area(pane).Contains(*o)) return;
  drawing.Line({o->x - kOriginPixels, o->y}, {o->x + kOriginPixels, o->y}, Ink::Frame, false);
  drawing.Line({o->x, o->y - kOriginPixels}, {o->x, o->y + kOriginPixels}, Ink::Frame, false);
}

void HardpointView::PaintScaleBar(PaneDrawing& drawing, Pane pane) const {
  const ViewRect& a = Area(pane);
  const ScaleLength bar = ScaleBar();
  const double pixels = bar.Value() * scale;
  if (!(pixels >= 1 && pixels <= a.width - 20)) return;
  const double right = a.x + a.width - 10, y = a.y + a.height - 10;
  const double left = right - pixels;
  drawing.Line({left, y}, {right, y}, Ink::Text, false);
  drawing.Line({left, y - 3}, {left, y + 3}, Ink::Text, false);
  drawing.Line({right, y - 3}, {right, y + 3}, Ink::Text, false);
  const std::string text = bar.Text();
  drawing.Caption({(left + right) / 2 - drawing.CaptionWidth(text) / 2, y - 6}, text);
}

// Right of the triad, wrapped to as many lines as the pane needs, the last
// at the pane's foot.
void HardpointView::PaintLegend(PaneDrawing& drawing, Pane pane) const {
  const ViewRect& a = Area(pane);
  const double left = a.x + 2 * TriadInset(pane) + 2, right = a.x + a.width - 6;
  const std::vector<std::vector<int>> lines = LegendLines(drawing, left, right);
  double baseline = a.y + a.height - 6 - kLineStep * static_cast<double>(lines.size() - 1);
  for (const std::vector<int>& entries : lines) {
    PaintLegendLine(drawing, entries, left, baseline);
    baseline += kLineStep;
  }
}

// What cannot be drawn, said in words in the middle of the pane.
void HardpointView::PaintState(PaneDrawing& drawing, Pane pane, ViewPoint triadHub,
                               double lastLine) const {
  std::string state;
  if (items.empty() && leftOut == 0) {
    state = "No hardpoints";
  } else if (currentUnusable == Unusable::NotFinite) {
    state = "Current hardpoint is not finite";
  } else if (currentUnusable == Unusable::TooLarge) {
    state = "Current hardpoint is out of range";
  }
  if (state.empty()) return;
  // In the middle, but above the triad's letters and below the texts under
  // the title, should the pane be that small (under the title first, where
  // it is too small for both).
  const ViewRect& a = Area(pane);
  const double triadTop = triadHub.y - kTriadPixels - 8 - kTextAscent - 2;
  const double baseline =
      std::max(std::min(a.y + a.height / 2 + 4, triadTop - kTextDescent - 1), lastLine + kLineStep);
  drawing.Plated({a.x + a.width / 2 - drawing.CaptionWidth(state) / 2, baseline}, state);
}
