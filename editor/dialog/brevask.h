// The application: runs the main window modally and ends when it closes.
#pragma once

#include <string>

#include "editor/dialog/win_app.h"
#include "editor/reference_model.h"

class Brevask : public WinApp {
 public:
  ~Brevask() override;
  bool InitInstance() override;

 private:
  struct StartArguments {
    std::wstring file;
    ModelArguments model;
  };
  static StartArguments Arguments();
};
