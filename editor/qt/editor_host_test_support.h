// The real window with the real editor behind it, as at program start, for
// the Qt tests that drive it: message boxes and file picks answered from a
// script, the window, its hardpoint view and its fields.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <memory>

#include "editor/qt/editor_host.h"
#include "editor/qt/scripted_dialogs.h"

class EditorHostTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_TRUE(dialogs.Done()) << "scripted answers left over"; }

  // A fresh window and editor, the one before gone; the script's answers
  // and the boxes shown so far stay.
  void Start() {
    host.reset();
    host = std::make_unique<EditorHost>(dialogs);
    Window().show();
    Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
  }

  MainWindow& Window() { return host->Window(); }
  HardpointViewPanel& Panel() { return host->View(); }
  QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(Window().Control(id)); }

  ScriptedDialogs dialogs;
  std::unique_ptr<EditorHost> host;
};
