#include "editor/qt/hardpoint_view_panel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QWheelEvent>
#include <algorithm>

namespace {

// Kept with the user's other settings for this program.
QSettings Settings() {
  return QSettings(QStringLiteral("Tevlo"), QStringLiteral("hardpoint-editor"));
}
const QString kShownKey = QStringLiteral("view/shown");

QColor Colour(Ink ink) {
  const Rgb c = InkColour(ink);
  return QColor(c.r, c.g, c.b);
}

QPointF At(ViewPoint p) { return QPointF(p.x, p.y); }

ViewModifiers KeysOf(const QInputEvent& event) {
  return {event.modifiers().testFlag(Qt::ShiftModifier),
          event.modifiers().testFlag(Qt::AltModifier),
          event.modifiers().testFlag(Qt::ControlModifier)};
}

// A screen reader takes the panel for a picture: a graphic, named, with
// what it shows as its description.
QAccessibleInterface* ViewAccessible(const QString&, QObject* object) {
  auto* panel = dynamic_cast<HardpointViewPanel*>(object);
  return panel ? new QAccessibleWidget(panel, QAccessible::Graphic) : nullptr;
}

}  // namespace

void QtViewCanvas::BeginPane(Pane, const ViewRect& area) {
  const QRectF r(area.x, area.y, area.width, area.height);
  painter.setClipRect(r);
  painter.fillRect(r, Colour(Ink::Background));
}

void QtViewCanvas::EndPane() { painter.setClipping(false); }

void QtViewCanvas::Line(ViewPoint from, ViewPoint to, Ink ink, bool dashed) {
  QPen pen(Colour(ink), ink == Ink::Grid ? 1.0 : 1.6);
  if (dashed) pen.setStyle(Qt::DashLine);
  painter.setPen(pen);
  painter.drawLine(At(from), At(to));
}

void QtViewCanvas::Marker(ViewPoint at, int, MarkerKind kind) {
  const double r = HardpointView::kMarkerRadius + (kind == MarkerKind::Plain ? 0 : 1);
  if (kind == MarkerKind::Ghost) {
    painter.setPen(QPen(Colour(Ink::Current), 2, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
  } else if (kind == MarkerKind::Hidden) {
    painter.setPen(QPen(Colour(Ink::Frame), 1));
    painter.setBrush(Colour(Ink::Hidden));
  } else {
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Colour(kind == MarkerKind::Current ? Ink::Current : Ink::Marker));
  }
  painter.drawEllipse(At(at), r, r);
}

void QtViewCanvas::Image(ViewPoint corner, const ViewImage& image) {
  // Over the view's own pixels, not copied: the image lives while it is drawn.
  const QImage picture(image.rgba.data(), image.width, image.height, image.width * 4,
                       QImage::Format_RGBA8888);
  painter.drawImage(At(corner), picture);
}

void QtViewCanvas::Plate(const ViewRect& area) {
  painter.fillRect(QRectF(area.x, area.y, area.width, area.height), Colour(Ink::Background));
}

void QtViewCanvas::Label(ViewPoint at, const std::u16string& text, bool current) {
  QFont font = painter.font();
  font.setBold(current);
  painter.setFont(font);
  const QString shown = QString::fromStdU16String(text);
  if (!current) {
    painter.setPen(Colour(Ink::Text));
    painter.drawText(At(at), shown);
    return;
  }
  // Over a halo of the background: the current name stays readable where
  // it crosses axes and other markers.
  QPainterPath glyphs;
  glyphs.addText(At(at), font, shown);
  painter.strokePath(glyphs, QPen(Colour(Ink::Background), 2 * kHaloPixels, Qt::SolidLine,
                                  Qt::RoundCap, Qt::RoundJoin));
  painter.fillPath(glyphs, Colour(Ink::Text));
}

void QtViewCanvas::Caption(ViewPoint at, const std::string& text) {
  QFont font = painter.font();
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Colour(Ink::Text));
  painter.drawText(At(at), QString::fromStdString(text));
}

double QtViewCanvas::TextWidth(std::u16string_view text, bool bold) {
  std::optional<QFontMetricsF>& metrics = bold ? boldMetrics : plainMetrics;
  if (!metrics) {
    QFont font = painter.font();
    font.setBold(bold);
    metrics.emplace(font);
  }
  return metrics->horizontalAdvance(
      QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

HardpointViewPanel::HardpointViewPanel(QWidget& w, QWidget& l, const Editor& editor, Pick p, Move m)
    : QWidget(&w),
      window(w),
      list(l),
      pick(std::move(p)),
      move(std::move(m)),
      templateSize(w.size()) {
  control.Follow(&editor);
  setObjectName(QStringLiteral("hardpointView"));
  // Once per program: Qt keeps the factories for good.
  static const bool factory = (QAccessible::installFactory(ViewAccessible), true);
  (void)factory;
  setAccessibleName(QStringLiteral("Hardpoint View"));
  setFocusPolicy(Qt::ClickFocus);
  setMouseTracking(false);
  // Wide enough for four legible panes at the template's height.
  const int width = templateSize.height() * 7 / 4;
  setGeometry(templateSize.width(), 0, width, templateSize.height());
  control.Layout(width, templateSize.height());
  auto* toggle = new QShortcut(QKeySequence(Qt::Key_F2), &window);
  toggle->setContext(Qt::WindowShortcut);
  QObject::connect(toggle, &QShortcut::activated, this,
                   [this] { Respond(control.Key(ViewKey::F2)); });
  shown = Settings().value(kShownKey, false).toBool();
  SetShown(shown);
}

void HardpointViewPanel::SetShown(bool on) {
  shown = on;
  Settings().setValue(kShownKey, on);
  window.setFixedSize(on ? templateSize.width() + width() : templateSize.width(),
                      templateSize.height());
  setVisible(on);
  // A window near the screen's right edge moves left to keep the view on it.
  if (const QScreen* screen = window.screen(); on && window.isVisible() && screen) {
    const QRect room = screen->availableGeometry();
    const int overflow = window.frameGeometry().right() - room.right();
    if (overflow > 0) window.move(std::max(room.left(), window.x() - overflow), window.y());
  }
  Refresh();
}

void HardpointViewPanel::Refresh() {
  if (!shown) return;
  update();
  // Said again only when it changed, as a new current hardpoint does: the
  // change is the screen reader's cue to read it.
  const QString said = QString::fromStdU16String(control.Description());
  if (said == accessibleDescription()) return;
  setAccessibleDescription(said);  // which sends the change to the screen reader
}

const HardpointView& HardpointViewPanel::Model() { return control.Model(); }

void HardpointViewPanel::resizeEvent(QResizeEvent* event) {
  control.Layout(width(), height());
  QWidget::resizeEvent(event);
}

void HardpointViewPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Colour(Ink::Frame));
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font = painter.font();
  font.setPointSizeF(font.pointSizeF() * 0.85);
  painter.setFont(font);
  QtViewCanvas canvas(painter);
  control.Paint(canvas);
}

void HardpointViewPanel::Respond(const ViewResponse& response) {
  // A drag's end before a pick: the fields it moved are still the current one's.
  if (response.move && move) move(*response.move);
  if (response.picked >= 0 && pick) pick(response.picked);
  // After the click gave this panel the focus: Up and Down go on in the list.
  if (response.keyboardToList) list.setFocus(Qt::OtherFocusReason);
  // Esc reaches the drag wherever the keyboard is.
  if (response.moveStarted) grabKeyboard();
  if (response.moveEnded) releaseKeyboard();
  if (response.toggleShown) Toggle();
  if (response.repaint) update();
}

void HardpointViewPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPointF p = event->position();
  Respond(control.Press({p.x(), p.y()}, KeysOf(*event)));
}

void HardpointViewPanel::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const ViewResponse response = control.Drag({double(p.x()), double(p.y())}, KeysOf(*event));
  if (!response.handled) return QWidget::mouseMoveEvent(event);
  Respond(response);
}

void HardpointViewPanel::mouseReleaseEvent(QMouseEvent* event) {
  Respond(control.Release());
  QWidget::mouseReleaseEvent(event);
}

void HardpointViewPanel::wheelEvent(QWheelEvent* event) {
  // One notch of an ordinary wheel is 120.
  Respond(control.Wheel(event->angleDelta().y() / 120.0));
  event->accept();
}

void HardpointViewPanel::keyPressEvent(QKeyEvent* event) {
  const ViewKey key = event->key() == Qt::Key_Home     ? ViewKey::Home
                      : event->key() == Qt::Key_Escape ? ViewKey::Escape
                                                       : ViewKey::Other;
  const ViewResponse response = control.Key(key);
  if (!response.handled) return QWidget::keyPressEvent(event);
  Respond(response);
}
