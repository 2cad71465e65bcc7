// hardpoints view: the hardpoint view's four panes as an SVG picture.
#pragma once

#include <optional>
#include <string>

#include "cli/commands.h"

class HardpointView;

struct ViewRequest {
  std::string file;
  std::optional<std::string> output;  // stdout when not given
  std::optional<std::string> select;  // the hardpoint shown as current
};

int ViewCommand(const ViewRequest& request, Console console);

// The whole picture, width x height pixels, from a built view.
std::string ViewSvg(HardpointView& view, double width, double height, const std::string& title);
