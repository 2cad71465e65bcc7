/*
 * Filters events of the window and its child widgets, so a file drag is judged before the widget
 * under it sees it; drag steps and the drop go through the same check.
 */
#include "editor/qt/file_drop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "editor/file_places.h"
#include "editor/qt/file_pick.h"

FileDrop::FileDrop(QWidget& window, Take t) : QObject(&window), take(std::move(t)) {
  window.setAcceptDrops(true);
  window.installEventFilter(this);
  // Finds only children that exist now, so the window's controls must be built first.
  for (QWidget* child : window.findChildren<QWidget*>()) child->installEventFilter(this);
}

std::optional<FilePick> FileDrop::MeshFileOf(const QMimeData* data) {
  if (!data || !data->hasUrls()) return std::nullopt;
  std::vector<std::u16string> paths;
  for (const QUrl& url : data->urls()) {
    // A file that isn't local stays as an empty path, so one local plus one remote file still
    // count as two.
    paths.push_back(url.isLocalFile() ? FilePickFor(url.toLocalFile()).fullPath : std::u16string());
  }
  return DroppedMeshFile(paths);
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
    return QObject::eventFilter(watched, event);
  }
  auto* drop = static_cast<QDropEvent*>(event);
  if (!drop->mimeData() || !drop->mimeData()->hasUrls()) return false;
  const std::optional<FilePick> pick = MeshFileOf(drop->mimeData());
  if (!pick) {
    drop->ignore();
    return true;
  }
  drop->acceptProposedAction();
  if (type == QEvent::Drop && take) take(*pick);
  return true;
}
