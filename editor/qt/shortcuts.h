// The command shortcuts on Qt: each of the editor's table becomes a
// QShortcut that clicks its button, or runs its menu command. The buttons' tooltips say what they do,
// and name the key and where it works.
#pragma once

class MainWindow;

void AddCommandShortcuts(MainWindow& window);
