// hardpoints view: the hardpoint view's four panes as an SVG picture.
#pragma once

#include <optional>
#include <string>

#include "cli/commands.h"

class HardpointView;

// request.file is drawn, to request.output or else standard output; NAME
// (--select) or --index picks the hardpoint shown as the current one.
int ViewCommand(const ViewRequest& request, Console console);

// The whole picture, width x height pixels, from a built view: one marker per
// few pixels as the editor draws, or with everyMarker every hardpoint's.
std::string ViewSvg(HardpointView& view, double width, double height, const std::string& title,
                    bool everyMarker = false);
