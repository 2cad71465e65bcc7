#include "editor/qt/dialog_template.h"

#include <array>

#include "editor/control_ids.h"

namespace {

using K = ControlKind;

constexpr std::array kControls{
    ControlLayout{IDC_QUIT, K::DefaultButton, "Quit", 280, 155, 50, 14},
    ControlLayout{IDC_HARDPOINT_LIST, K::List, nullptr, 216, 16, 114, 129},
    ControlLayout{IDC_NAME, K::Edit, nullptr, 30, 16, 169, 14},
    ControlLayout{IDC_X, K::Edit, nullptr, 30, 46, 49, 14},
    ControlLayout{IDC_Y, K::Edit, nullptr, 90, 46, 49, 14},
    ControlLayout{IDC_Z, K::Edit, nullptr, 150, 46, 49, 14},
    ControlLayout{IDC_YAW, K::Edit, nullptr, 30, 77, 49, 14},
    ControlLayout{IDC_PITCH, K::Edit, nullptr, 90, 77, 49, 14},
    ControlLayout{IDC_ROLL, K::Edit, nullptr, 150, 77, 49, 14},
    ControlLayout{IDC_LABEL_NAME, K::Label, "Hardpoint Name", 30, 8, 109, 8},
    ControlLayout{IDC_LABEL_X, K::Label, "X", 30, 38, 49, 8},
    ControlLayout{IDC_LABEL_Y, K::Label, "Y", 90, 38, 49, 8},
    ControlLayout{IDC_LABEL_Z, K::Label, "Z", 150, 38, 49, 8},
    ControlLayout{IDC_LABEL_YAW, K::Label, "Yaw", 30, 68, 49, 8},
    ControlLayout{IDC_LABEL_PITCH, K::Label, "Pitch", 90, 68, 49, 8},
    ControlLayout{IDC_LABEL_ROLL, K::Label, "Roll", 150, 68, 49, 8},
    ControlLayout{IDC_LABEL_LIST, K::Label, "Hardpoint List", 216, 8, 114, 8},
    ControlLayout{IDC_LOAD, K::PushButton, "Load", 30, 155, 50, 14},
    ControlLayout{IDC_SAVE, K::PushButton, "Save", 90, 155, 50, 14},
    ControlLayout{IDC_UPDATE, K::PushButton, "Update", 30, 106, 50, 14},
    ControlLayout{IDC_ADD, K::PushButton, "Add", 90, 106, 50, 14},
    ControlLayout{IDC_DELETE, K::PushButton, "Delete", 150, 106, 50, 14},
    ControlLayout{IDC_SAVE_AS, K::PushButton, "Save As", 150, 155, 50, 14},
};

constexpr DialogLayout kMainDialog{361, 176, "Tevlo Hardpoint Editor", kControls};

// Windows' MulDiv: rounds half away from zero.
int MulDiv(int a, int b, int c) {
  long long p = static_cast<long long>(a) * b;
  long long q = p >= 0 ? (p + c / 2) / c : (p - c / 2) / c;
  return static_cast<int>(q);
}

}  // namespace

const DialogLayout& MainDialogLayout() { return kMainDialog; }

int DialogUnits::X(int units) const { return MulDiv(units, averageCharWidth, 4); }
int DialogUnits::Y(int units) const { return MulDiv(units, charHeight, 8); }
