// Files dropped on the main window, taken or refused by DroppedMeshFile; a
// file not on a local disk cannot be taken. Drags that carry no files pass
// to the widget under them (text into a field).
#pragma once

#include <QObject>
#include <functional>

#include "editor/editor_view.h"

class QMimeData;
class QWidget;

class FileDrop : public QObject {
 public:
  using Take = std::function<void(const FilePick& pick)>;
  // Watches window and every widget on it; take runs for each accepted drop.
  FileDrop(QWidget& window, Take take);

  // The pick a drop of data would give; nullopt when refused.
  static std::optional<FilePick> MeshFileOf(const QMimeData* data);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Take take;
};
