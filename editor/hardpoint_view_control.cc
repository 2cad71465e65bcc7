#include "editor/hardpoint_view_control.h"

#include <cmath>

#include "editor/editor.h"
#include "hardpoints/forward_axis.h"
#include "hardpoints/number_text.h"
#include "hardpoints/surface_align.h"
#include "hardpoints/utf.h"

// From the editor's state as it is now: one pass over the table, no more
// than a paint takes, and nothing goes stale between a change and a paint
// or a click.
void HardpointViewControl::Rebuild() {
  if (!editor) return;
  std::optional<Matrix4> ghost;
  if (editor->HardpointChanged()) ghost = TransformFromValues(editor->Values());
  view.Build(editor->Table(), editor->SelectedIndex(), ghost);
}

const HardpointView& HardpointViewControl::Model() {
  Rebuild();
  return view;
}

void HardpointViewControl::Paint(ViewCanvas& canvas) {
  Rebuild();
  view.Paint(canvas);
}

namespace {

std::u16string Number(double value) { return FormatValue(static_cast<float>(value)); }
std::u16string Count(int n) { return ToUtf16(std::to_string(n)); }

std::u16string Position(const float at[3]) {
  return u"X " + FormatValue(at[0]) + u", Y " + FormatValue(at[1]) + u", Z " + FormatValue(at[2]);
}

// The way a transform's +Z axis points, in the mesh's axes: an axis's name
// where it is one (up and down said in words), else its direction rounded
// to hundredths.
std::u16string Pointing(const Matrix4& m) {
  double forward[3];
  ForwardOf(m, ForwardAxis::PlusZ, forward);
  const double length = std::hypot(forward[0], forward[1], forward[2]);
  if (!(length > 0)) return u"nowhere (its forward axis is zero)";
  static const char16_t* const kAxes[3][2] = {{u"+X", u"-X"}, {u"+Y (straight up)", u"-Y (straight down)"},
                                              {u"+Z", u"-Z"}};
  double unit[3];
  for (int k = 0; k < 3; ++k) unit[k] = forward[k] / length;
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(unit[k]) > 0.9999) return std::u16string(u"along ") + kAxes[k][unit[k] < 0];
  }
  std::u16string text = u"towards";
  const char16_t* const kLetters[3] = {u" X ", u", Y ", u", Z "};
  for (int k = 0; k < 3; ++k) {
    double hundredths = std::round(unit[k] * 100) / 100;
    if (hundredths == 0) hundredths = 0;  // no "-0"
    text += kLetters[k] + Number(hundredths);
  }
  return text;
}

std::u16string WhereAndWhichWay(const Matrix4& m) {
  const float at[3] = {m.m[3][0], m.m[3][1], m.m[3][2]};
  return u"at " + Position(at) + u", pointing " + Pointing(m);
}

}  // namespace

std::u16string HardpointViewControl::Description() {
  if (!editor) return u"Nothing to show";
  Rebuild();
  const HardpointTable& table = editor->Table();
  const int count = table.Count();
  if (count == 0) return u"No hardpoints";
  std::u16string text;
  const int current = editor->SelectedIndex();
  if (current >= 0 && current < count) {
    const Matrix4& m = table.TransformAt(current);
    text = u"Current hardpoint " + table.NameAt(current) + u", ";
    if (view.AxesOf(Pane::Top, current)) {
      text += WhereAndWhichWay(m);
    } else {
      bool finite = true;
      for (const auto& row : m.m)
        for (float f : row) finite = finite && std::isfinite(f);
      text += finite ? u"out of range" : u"not finite";
    }
    text += u". ";
    if (editor->HardpointChanged()) {
      text += u"Edit not applied: it would be " +
              WhereAndWhichWay(TransformFromValues(editor->Values())) + u". ";
    }
  } else {
    text = u"No current hardpoint. ";
  }
  text += u"Shown: " + Count(view.Shown()) + u" of " + Count(count) +
          (count == 1 ? u" hardpoint" : u" hardpoints");
  if (view.LeftOut() > 0) text += u", " + Count(view.LeftOut()) + u" left out: not finite or too large";
  return text + u".";
}

ViewResponse HardpointViewControl::Press(ViewPoint at, ViewModifiers) {
  Rebuild();
  ViewResponse response;
  response.handled = true;
  if (moving) {
    // The last drag's release never came: it ends here, as released.
    response.move = ViewMove{ViewMove::Step::Done, {}};
    response.moveEnded = true;
  }
  pressedItem = -1;
  moving = false;
  int within = 0;
  int item = view.HitTest(at, &within);
  const std::optional<Pane> pane = view.PaneAt(at);
  // Which of several on one spot the click took, in words where it was.
  view.SetNote(pane.value_or(Pane::Top), {});
  if (pane && item >= 0 && within > 1 && editor && item < editor->Table().Count())
    view.SetNote(*pane, "picked " + ToUtf8(editor->Table().NameAt(item)) + " of " +
                            std::to_string(within) + " here");
  // The ghost of an edit not yet applied is the current hardpoint as it
  // would be: grabbing it grabs the current one.
  if (const std::optional<ViewAxes> ghost = pane ? view.GhostAxes(*pane) : std::nullopt; ghost) {
    const double dx = ghost->origin.x - at.x, dy = ghost->origin.y - at.y;
    if (dx * dx + dy * dy <= HardpointView::kHitRadius * HardpointView::kHitRadius)
      item = editor ? editor->SelectedIndex() : item;
  }
  // The perspective pane moves one only by snapping, and a press there on
  // a marker may become such a drag.
  if (item >= 0 && pane && (*pane != Pane::Perspective || surface)) {
    pressedItem = item;
    pressedPane = *pane;
    pressedAt = at;
  }
  if (item >= 0) {
    response.picked = item;
    response.keyboardToList = true;
    response.repaint = true;
  } else if (view.PaneAt(at) == Pane::Perspective) {
    orbiting = true;
    lastDrag = at;
    response.orbitStarted = true;
  } else {
    response.keyboardBack = true;
  }
  return response;
}

bool HardpointViewControl::StartMove() {
  if (!editor || pressedItem < 0 || editor->SelectedIndex() != pressedItem) return false;
  Rebuild();
  moveStart = editor->Values();
  for (int k = 0; k < 3; ++k) {
    if (!std::isfinite(moveStart.At(k)) || std::abs(moveStart.At(k)) > HardpointView::kMaxPosition)
      return false;
  }
  moveScale = view.Scale();
  if (!std::isfinite(moveScale) || !(moveScale > 0)) return false;
  // One unit's bar when the fit gives none (a single point, no room).
  const ScaleLength bar = view.ScaleBar();
  moveStep = ScaleLength{bar.mantissa, bar.exponent - 1}.Value();
  return true;
}

void HardpointViewControl::SetModel(std::shared_ptr<const ModelMesh> placed,
                                    std::shared_ptr<const ModelQuery> query, std::string words) {
  const bool shown = placed && query;
  view.SetModel(shown ? std::move(placed) : nullptr, shown ? std::move(words) : std::string());
  surface = shown && view.Model() ? std::move(query) : nullptr;
}

std::optional<ViewMove> HardpointViewControl::SnapMove(ViewPoint at) const {
  const std::optional<HardpointView::Ray> ray = view.RayAt(at);
  if (!ray || !surface) return std::nullopt;
  const std::optional<SurfaceHit> hit = surface->FirstHit(ray->origin, ray->direction);
  if (!hit) return std::nullopt;
  ViewMove move;
  EditorValues values = moveStart;
  for (int k = 0; k < 3; ++k) {
    move.position[k] = static_cast<float>(hit->point[k]);
    values.At(k) = move.position[k];
    if (!std::isfinite(move.position[k]) || std::abs(move.position[k]) > HardpointView::kMaxPosition)
      return std::nullopt;
  }
  if (snapChoice.align) {
    // Turned from the orientation the drag began with, so a drag over a
    // curve never drifts from one step's rounding to the next.
    const std::optional<EditorValues> aligned = AlignToNormal(values, hit->normal, snapChoice.forward);
    if (aligned) {
      move.turned = true;
      move.angles[0] = aligned->yaw;
      move.angles[1] = aligned->pitch;
      move.angles[2] = aligned->roll;
    }
  }
  return move;
}

ViewResponse HardpointViewControl::Drag(ViewPoint at, ViewModifiers keys) {
  ViewResponse response;
  const bool snapping = surface && (snapChoice.snap || keys.control);
  // Without snapping a marker in the perspective pane stays put, as ever.
  if (pressedItem >= 0 && pressedPane == Pane::Perspective && !snapping && !moving) return response;
  if (pressedItem >= 0 && !moving) {
    const double dx = at.x - pressedAt.x, dy = at.y - pressedAt.y;
    if (std::hypot(dx, dy) < kMoveStartPixels) return response;
    if (!StartMove()) {
      pressedItem = -1;
      return response;
    }
    moving = true;
    response.moveStarted = true;
  }
  if (moving && snapping) {
    response.handled = true;
    if (std::optional<ViewMove> snapped = SnapMove(at)) {
      response.move = *snapped;
      response.repaint = true;
      return response;
    }
  }
  if (moving && pressedPane == Pane::Perspective) {
    response.handled = true;  // off the hull: where it last was
    return response;
  }
  if (moving) {
    double dx = at.x - pressedAt.x, dy = at.y - pressedAt.y;
    if (keys.shift) (std::abs(dx) >= std::abs(dy) ? dy : dx) = 0;
    const double pixels[2] = {dx, -dy};  // across and up; y runs down
    const Plane plane = PlaneOf(pressedPane);
    const int axes[2] = {plane.across, plane.up};
    double position[3] = {moveStart.x, moveStart.y, moveStart.z};
    for (int a = 0; a < 2; ++a) {
      double by = pixels[a] / moveScale;
      if (!keys.alt) by = std::round(by / moveStep) * moveStep;
      position[axes[a]] += by;
    }
    response.handled = true;
    ViewMove move;
    for (int k = 0; k < 3; ++k) {
      move.position[k] = static_cast<float>(position[k]);
      // Beyond what the view draws: the hardpoint stays where it was last.
      if (!std::isfinite(move.position[k]) ||
          std::abs(move.position[k]) > HardpointView::kMaxPosition)
        return response;
    }
    response.move = move;
    response.repaint = true;
    return response;
  }
  if (!orbiting) return response;
  view.Orbit(at.x - lastDrag.x, at.y - lastDrag.y);
  lastDrag = at;
  response.repaint = response.handled = true;
  return response;
}

ViewResponse HardpointViewControl::Release() {
  ViewResponse response;
  if (moving) {
    response.move = ViewMove{ViewMove::Step::Done, {}};
    response.moveEnded = response.repaint = true;
  }
  moving = false;
  pressedItem = -1;
  response.orbitEnded = response.keyboardBack = orbiting;
  orbiting = false;
  return response;
}

ViewResponse HardpointViewControl::Wheel(double notches) {
  view.Zoom(notches);
  ViewResponse response;
  response.repaint = response.handled = true;
  return response;
}

ViewResponse HardpointViewControl::Key(ViewKey key) {
  ViewResponse response;
  if (key == ViewKey::Home) {
    view.ResetCamera();
    response.repaint = response.handled = true;
  } else if (key == ViewKey::Escape && moving) {
    // The rest of the drag moves nothing.
    response.move = ViewMove{ViewMove::Step::Cancelled, {}};
    response.moveEnded = response.repaint = response.handled = true;
    moving = false;
    pressedItem = -1;
  } else if (key == ViewKey::F2) {
    response.toggleShown = response.handled = true;
  }
  return response;
}
