/* Control ids of the main window, shared by the editor logic, every host and
   the Windows resource script, so plain macros. */
#ifndef EDITOR_CONTROL_IDS_H
#define EDITOR_CONTROL_IDS_H

#define IDD_MAINFRAME 1001
#define IDI_APPICON 106

#define IDC_QUIT 1 /* IDOK */
#define IDC_HARDPOINT_LIST 1002
#define IDC_NAME 1003
#define IDC_X 1004
#define IDC_Y 1005
#define IDC_Z 1006
#define IDC_YAW 1007
#define IDC_PITCH 1009
#define IDC_ROLL 1010
#define IDC_LABEL_NAME 1011
#define IDC_LABEL_X 1012
#define IDC_LABEL_Y 1013
#define IDC_LABEL_Z 1014
#define IDC_LABEL_YAW 1015
#define IDC_LABEL_PITCH 1016
#define IDC_LABEL_ROLL 1017
#define IDC_LABEL_LIST 1018
#define IDC_LOAD 1019
#define IDC_SAVE 1020
#define IDC_UPDATE 1021
#define IDC_ADD 1022
#define IDC_DELETE 1023
#define IDC_SAVE_AS 1024

/* Commands of the list's context menu and the window's system menu. Low four
   bits clear and below 0xF000, as system-menu commands must be. */
#define IDM_HARDPOINT_VIEW 0x0110
#define IDM_UNDO 0x0120
#define IDM_REDO 0x0130
#define IDM_DUPLICATE 0x0140
#define IDM_MIRROR_YZ 0x0150
#define IDM_MIRROR_XZ 0x0160
#define IDM_MIRROR_XY 0x0170
#define IDM_EXPORT_GLTF 0x01A0
#define IDM_IMPORT_GLTF 0x01B0
/* The reference model's entries (editor/reference_model.h): apart from the
   controls' ids, which share the command ids of WM_COMMAND and the hosts'
   dispatch. */
#define IDM_REFERENCE_MODEL 0x2000
#define IDM_NO_REFERENCE_MODEL 0x2010
#define IDM_MODEL_Y_UP 0x2020
#define IDM_MODEL_Z_UP 0x2030
#define IDM_MODEL_MIRROR_NONE 0x2040
#define IDM_MODEL_MIRROR_X 0x2050
#define IDM_MODEL_MIRROR_Y 0x2060
#define IDM_MODEL_MIRROR_Z 0x2070
#define IDM_MODEL_METRES 0x2080
#define IDM_MODEL_CENTIMETRES 0x2090
#define IDM_MODEL_INCHES 0x20A0
#define IDM_SNAP_TO_MODEL 0x20B0
#define IDM_ALIGN_TO_SURFACE 0x20C0
#define IDM_FORWARD_PLUS_Z 0x20D0
#define IDM_FORWARD_MINUS_Z 0x20E0
#define IDM_FORWARD_PLUS_X 0x20F0
#define IDM_FORWARD_MINUS_X 0x2100
#define IDM_FORWARD_PLUS_Y 0x2110
#define IDM_FORWARD_MINUS_Y 0x2120

#endif
