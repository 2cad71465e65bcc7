// hardpoint-editor [FILE.iff]: the editor's window; a file given here opens
// at start as if it had been picked with Load. --help and --version print
// and exit.
#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "editor/qt/command_line.h"
#include "editor/qt/editor_host.h"
#include "editor/qt/file_pick.h"
#include "editor/qt/list_widget.h"
#include "editor/qt/user_dialogs.h"

int main(int argc, char** argv) {
  // Past a file size limit a save then fails with its message, instead of
  // the signal ending the editor and its unsaved work.
  std::signal(SIGXFSZ, SIG_IGN);
  // --help, --version and a wrong command line answer without a display,
  // before Qt needs one.
  QStringList early;
  for (int k = 0; k < argc; ++k) early << QString::fromLocal8Bit(argv[k]);
  const CommandLine::Action asked = ParseCommandLine(WithoutQtOptions(early)).action;
  if (asked == CommandLine::Action::Help) {
    std::fputs(qPrintable(HelpText(early.value(0))), stdout);
    return 0;
  }
  if (asked == CommandLine::Action::Version) {
    std::printf("hardpoint-editor %s\n", HARDPOINT_EDITOR_VERSION);
    return 0;
  }
  if (asked == CommandLine::Action::Invalid) {
    std::fprintf(stderr, "%s\n", qPrintable(UsageLine(early.value(0))));
    return 2;
  }
  QApplication app(argc, argv);
  // Message boxes and file picks show the same icon; desktops match the
  // window to its .desktop entry.
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/hardpoint-editor.xpm")));
  QGuiApplication::setDesktopFileName(QStringLiteral("hardpoint-editor"));
  const CommandLine commandLine = ParseCommandLine(QCoreApplication::arguments());
  if (commandLine.action != CommandLine::Action::Open) {
    std::fprintf(stderr, "%s\n", qPrintable(UsageLine(QCoreApplication::arguments().value(0))));
    return 2;
  }
  QtUserDialogs dialogs;
  EditorHost host(dialogs);
  // Each command that changes the table is journaled in the user's state
  // folder, for the next start after a crash.
  host.Logic().UseRecoveryFolder(
      RecoveryFolderLinux(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")));
  if (commandLine.path || commandLine.model.model) {
    // Once the window is up, so that a failure's message has its owner.
    QTimer::singleShot(0, &host.Window(), [&host, commandLine] {
      BusyCursor::Scope handler(host.Window().List().Busy());
      if (commandLine.path) host.Logic().LoadPicked(FilePickFor(*commandLine.path));
      if (commandLine.model.model) {
        host.OpenModelWith(std::filesystem::path(*commandLine.model.model),
                           commandLine.model.placement);
      } else {
        host.FollowMesh();
      }
    });
  }
  host.Window().exec();
  return 0;
}
