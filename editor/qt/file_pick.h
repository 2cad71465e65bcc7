// File picks between the editor's terms and Qt's.
#pragma once

#include <QStringList>
#include <string>

#include "editor/editor_view.h"

// Qt's file dialog wants one "Description (pattern pattern)" per entry of the
// editor's filter.
QStringList QtNameFilters(const std::u16string& filter);

// A chosen path as the editor takes it: absolute, in the platform's
// separators.
FilePick FilePickFor(const QString& path);
