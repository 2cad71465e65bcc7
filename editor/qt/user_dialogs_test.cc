// The file picks never read the files they list: reading some of them blocks
// for good. An inotify watch on the folder sees every open of a file in it.
#include "editor/qt/user_dialogs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <set>
#include <string>

namespace {

// The names of the files in a folder that anything opened while it watched.
class OpenWatch {
 public:
  explicit OpenWatch(const QString& folder) : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd >= 0) inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
  }
  ~OpenWatch() {
    if (fd >= 0) close(fd);
  }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  bool Watching() const { return fd >= 0; }

  std::set<std::string> Opened() const {
    std::set<std::string> names;
    alignas(inotify_event) char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // Events without a name are the folder's own, as it is listed.
        if (event->len > 0) names.insert(event->name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return names;
  }

 private:
  int fd;
};

// A folder with what a pick may come across: a file whose type only its
// bytes tell, a mesh, a subfolder, and a FIFO that holds a few bytes (its
// writer end kept open here, so that a reader would neither block on opening
// it nor leave it unread).
class PickFolder {
 public:
  PickFolder() {
    WriteFile("notes", "FORM\0\0\0\4DETA");
    WriteFile("ship.iff", "FORM\0\0\0\4DETA");
    QDir(dir.path()).mkdir("sub");
    const QByteArray fifo = QFile::encodeName(Path("pipe"));
    if (mkfifo(fifo.constData(), 0600) == 0) pipe = open(fifo.constData(), O_RDWR | O_NONBLOCK);
    if (pipe >= 0 && write(pipe, "FORM", 4) != 4) pipe = -1;
  }
  ~PickFolder() {
    if (pipe >= 0) close(pipe);
  }
  PickFolder(const PickFolder&) = delete;
  PickFolder& operator=(const PickFolder&) = delete;

  bool Ready() const { return dir.isValid() && pipe >= 0; }
  QString Path() const { return dir.path(); }
  QString Path(const char* name) const { return dir.filePath(name); }
  static constexpr const char* kNames[] = {"notes", "ship.iff", "sub", "pipe"};

  // Bytes still waiting in the FIFO: what nobody read.
  int Unread() const {
    int count = -1;
    return ioctl(pipe, FIONREAD, &count) == 0 ? count : -1;
  }

 private:
  void WriteFile(const char* name, const char (&bytes)[13]) {
    QFile file(Path(name));
    if (file.open(QIODevice::WriteOnly)) file.write(bytes, sizeof bytes - 1);
  }

  QTemporaryDir dir;
  int pipe = -1;
};

TEST(NameOnlyIconProviderTest, NamesTypesWithoutOpeningAnyFile) {
  PickFolder folder;
  ASSERT_TRUE(folder.Ready());
  OpenWatch watch(folder.Path());
  ASSERT_TRUE(watch.Watching());
  const NameOnlyIconProvider icons;
  for (const char* name : PickFolder::kNames) {
    SCOPED_TRACE(name);
    const QFileInfo info(folder.Path(name));
    const QString type = icons.type(info);
    EXPECT_FALSE(type.isEmpty());
    EXPECT_EQ(type == QObject::tr("Folder"), info.isDir());
    icons.icon(info);
  }
  EXPECT_EQ(watch.Opened(), std::set<std::string>{});
  EXPECT_EQ(folder.Unread(), 4);
}

// The real pick lists the folder, with every entry's type known, and comes
// back, having opened none of its files.
TEST(NameOnlyIconProviderTest, FilePicksListAFolderWithoutOpeningItsFiles) {
  PickFolder folder;
  ASSERT_TRUE(folder.Ready());
  OpenWatch watch(folder.Path());
  ASSERT_TRUE(watch.Watching());
  QWidget owner;
  owner.show();
  QtUserDialogs real;
  for (auto mode : {FileRequest::Open, FileRequest::Save}) {
    SCOPED_TRACE(mode == FileRequest::Save ? "save" : "open");
    bool listed = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(dialog);
      auto* model = dialog->findChild<QFileSystemModel*>();
      ASSERT_TRUE(model);
      // The types come from the model's background lookups, once per entry.
      const auto allTyped = [&] {
        const QModelIndex root = model->index(folder.Path());
        if (model->canFetchMore(root)) model->fetchMore(root);
        int typed = 0;
        for (const char* name : PickFolder::kNames) {
          const QModelIndex entry = model->index(folder.Path(name));
          if (entry.isValid() && !model->type(entry).isEmpty()) ++typed;
        }
        return typed == static_cast<int>(std::size(PickFolder::kNames));
      };
      listed = QTest::qWaitFor(allTyped, 60000);
      dialog->reject();
    });
    EXPECT_FALSE(real.PickFile(&owner, {mode, {"All files (*)"}, folder.Path()}));
    EXPECT_TRUE(listed);
  }
  EXPECT_EQ(watch.Opened(), std::set<std::string>{});
  EXPECT_EQ(folder.Unread(), 4);
}

// Enter in the real box presses its default button: the one asked for, else
// the first of Yes and Ok.
TEST(QtUserDialogsTest, EnterPressesTheDefaultButton) {
  const struct {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton byDefault;
    QMessageBox::StandardButton pressed;
  } cases[] = {
      {QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, QMessageBox::Yes},
      {QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No},
      {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No, QMessageBox::No},
      {QMessageBox::Ok, QMessageBox::NoButton, QMessageBox::Ok},
  };
  QWidget owner;
  owner.show();
  QtUserDialogs real;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.byDefault);
    const MessageRequest request{"caption", "Overwrite it?", QMessageBox::Question, c.buttons,
                                 c.byDefault};
    EXPECT_EQ(DefaultButtonOf(request), c.pressed);
    bool shown = false;
    QTimer::singleShot(0, [&] {
      QWidget* box = QApplication::activeModalWidget();
      shown = QTest::qWaitFor([&] { return box && box->isVisible(); }, 10000);
      if (box) QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(real.Message(&owner, request), c.pressed);
    EXPECT_TRUE(shown);
  }
}

}  // namespace
