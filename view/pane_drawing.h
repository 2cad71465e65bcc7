// Within the view: a pane's canvas with the room its drawing takes, so every
// stroke, marker and caption drawn through it is kept out of the names' way.
#pragma once

#include <string>

#include "hardpoints/utf.h"
#include "view/label_room.h"
#include "view/view_model.h"

inline constexpr Ink kAxisInks[3] = {Ink::AxisX, Ink::AxisY, Ink::AxisZ};

class PaneDrawing {
 public:
  PaneDrawing(ViewCanvas& target, const ViewRect& pane) : canvas(target), area(pane), room(pane) {}

  ViewCanvas& Canvas() { return canvas; }
  const ViewRect& Area() const { return area; }
  LabelRoom& Room() { return room; }

  void Line(ViewPoint from, ViewPoint to, Ink ink, bool dashed) {
    canvas.Line(from, to, ink, dashed);
    room.TakeStroke(from, to);
  }
  // A marker's axes in their inks, or all faded where the hull hides them.
  void Axes(const ViewAxes& axes, bool dashed, bool faded = false) {
    for (int r = 0; r < 3; ++r)
      canvas.Line(axes.origin, axes.ends[r], faded ? Ink::Hidden : kAxisInks[r], dashed);
    room.TakeAxes(axes);
  }
  void Marker(ViewPoint at, int index, MarkerKind kind) {
    canvas.Marker(at, index, kind);
    room.TakeMarker(at);
  }

  // Captions are ASCII, in the bold font.
  double CaptionWidth(const std::string& text) { return canvas.TextWidth(ToUtf16(text), true); }
  void Caption(ViewPoint at, const std::string& text) {
    canvas.Caption(at, text);
    room.TakeCaption(HardpointView::TextArea(at, CaptionWidth(text)));
  }
  // A plate under r, a little wider, so a text reads over the markers.
  void Plate(const ViewRect& r) { canvas.Plate({r.x - 2, r.y - 1, r.width + 4, r.height + 2}); }
  // A caption that says what the pane holds, on a plate.
  void Plated(ViewPoint at, const std::string& text) {
    Plate(HardpointView::TextArea(at, CaptionWidth(text)));
    Caption(at, text);
  }

 private:
  ViewCanvas& canvas;
  ViewRect area;
  LabelRoom room;
};
