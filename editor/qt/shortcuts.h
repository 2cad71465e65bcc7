// The command shortcuts on Qt: each of the editor's table becomes a
// QShortcut that clicks its button, and the button's tooltip names it.
#pragma once

class MainWindow;

void AddCommandShortcuts(MainWindow& window);
