// The hardpoint view beside the dialog's controls: the window grows to the
// right to show it and shrinks back to the template's size without it, so
// the controls never move. F2 shows and hides it; the choice is kept between
// runs. A click on a marker is the editor's to handle as a pick; a drag in
// the perspective pane orbits, the wheel zooms, Home resets.
#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>
#include <functional>

#include "editor/hardpoint_view_control.h"

class Editor;

class HardpointViewPanel : public QWidget {
 public:
  using Pick = std::function<void(int item)>;

  // window is the dialog at its template size; pick gets the clicked
  // hardpoint's index.
  HardpointViewPanel(QWidget& window, const Editor& editor, Pick pick);

  // The table, the current hardpoint or the fields changed: repaint.
  void Refresh();
  bool Shown() const { return shown; }
  void SetShown(bool on);  // and remembers it
  void Toggle() { SetShown(!shown); }

  // The view of the editor's state now, for tests: where the markers are.
  const HardpointView& Model();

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
  Pick pick;
  QSize templateSize;
  HardpointViewControl control;
  bool shown = false;
};
