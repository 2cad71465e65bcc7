// Keyboard shortcuts of the main window's command buttons: Ctrl+O Load,
// Ctrl+S Save, Ctrl+Shift+S Save As, and Delete while the list has the
// focus. A shortcut clicks its button, so it takes the button's own path and
// does nothing while the button is disabled; the buttons' tooltips name them.
#pragma once

class MainWindow;

void AddCommandShortcuts(MainWindow& window);
