// The hardpoint view beside the dialog's controls: the window grows to the
// right to show it and shrinks back to the template's size without it, so
// the controls never move. F2 shows and hides it; the choice is kept between
// runs. A click on a marker is the editor's to handle as a pick, and the
// list has the keyboard after it; a drag of the current marker in a flat
// pane is the editor's to write into the fields (Shift, Alt and Esc with
// it), a drag in the perspective pane orbits, the wheel zooms, Home resets.
#pragma once

#include <QFontMetricsF>
#include <QPoint>
#include <QSize>
#include <QWidget>
#include <functional>
#include <optional>

#include "editor/hardpoint_view_control.h"

class Editor;
class QPainter;

// Draws the view with a QPainter; the panel's, apart for tests.
class QtViewCanvas : public ViewCanvas {
 public:
  // How far the current name's halo reaches past its glyphs, in pixels.
  static constexpr double kHaloPixels = 1.5;

  explicit QtViewCanvas(QPainter& target) : painter(target) {}
  void BeginPane(Pane pane, const ViewRect& area) override;
  void EndPane() override;
  void Line(ViewPoint from, ViewPoint to, Ink ink, bool dashed) override;
  void Marker(ViewPoint at, int index, MarkerKind kind) override;
  void Label(ViewPoint at, const std::u16string& text, bool current) override;
  void Caption(ViewPoint at, const std::string& text) override;
  double TextWidth(std::u16string_view text, bool bold) override;
  void Image(ViewPoint corner, const ViewImage& image) override;
  void Plate(const ViewRect& area) override;

 private:
  QPainter& painter;
  // The painter's font and its bold form, measured as drawn.
  std::optional<QFontMetricsF> plainMetrics, boldMetrics;
};

class HardpointViewPanel : public QWidget {
 public:
  using Pick = std::function<void(int item)>;
  using Move = std::function<void(const ViewMove& move)>;

  // window is the dialog at its template size; pick gets the clicked
  // hardpoint's index, and list takes the keyboard after a pick; move gets
  // each step of a drag of the current hardpoint.
  HardpointViewPanel(QWidget& window, QWidget& list, const Editor& editor, Pick pick,
                     Move move = {});

  // The table, the current hardpoint or the fields changed: repaint.
  void Refresh();
  bool Shown() const { return shown; }
  void SetShown(bool on);  // and remembers it
  void Toggle() { SetShown(!shown); }

  // The view of the editor's state now, for tests: where the markers are.
  const HardpointView& Model();
  // Its input: the reference model it draws and snaps onto.
  HardpointViewControl& Control() { return control; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Respond(const ViewResponse& response);

  QWidget& window;
  QWidget& list;
  Pick pick;
  Move move;
  QSize templateSize;
  HardpointViewControl control;
  bool shown = false;
};
