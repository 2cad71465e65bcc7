# The Qt control table generator: a script it can read becomes the table; a
# control the Qt host could not show as written stops it with a reason.
#
#   cmake -DSCRIPT=dialog_layout.cmake -DWORK=<scratch folder> -P dialog_layout_test.cmake

set(header [[IDD_MAINFRAME DIALOGEX 0, 0, 200, 100
STYLE DS_SETFONT | DS_MODALFRAME | DS_FIXEDSYS | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Small"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
]])
set(edit [[  CONTROL "", IDC_NAME, "Edit", ES_LEFT | ES_AUTOHSCROLL | WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 30, 16, 169, 14
]])
set(button [[  CONTROL "Quit", IDC_QUIT, "Button", BS_DEFPUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 1, 2, 3, 4
]])

# name | script text | what the output or the error must say
set(cases readable foreign_style foreign_class foreign_statement dialog_style unfinished)
set(readable_rc "${header}${button}${edit}END\n")
set(readable_want [[ControlLayout{IDC_QUIT, ControlKind::DefaultButton, "Quit", 1, 2, 3, 4},
    ControlLayout{IDC_NAME, ControlKind::Edit, nullptr, 30, 16, 169, 14},
}};

constexpr DialogLayout kMainDialog{200, 100, "Small", kControls};]])
string(REPLACE "WS_TABSTOP," "WS_TABSTOP | ES_NUMBER," foreign_style_rc "${header}${edit}END\n")
set(foreign_style_want "control IDC_NAME: no Qt equivalent of class Edit")
string(REPLACE "\"Edit\"" "\"RichEdit20W\"" foreign_class_rc "${header}${edit}END\n")
set(foreign_class_want "control IDC_NAME: no Qt equivalent of class RichEdit20W")
set(foreign_statement_rc "${header}  LTEXT \"Name\", IDC_LABEL_NAME, 30, 8, 109, 8\nEND\n")
set(foreign_statement_want "not a CONTROL statement the Qt host can read: LTEXT")
string(REPLACE "WS_SYSMENU" "WS_SYSMENU | WS_THICKFRAME" dialog_style_rc "${header}${edit}END\n")
set(dialog_style_want "dialog style")
set(unfinished_rc "${header}${edit}")
set(unfinished_want "no complete IDD_MAINFRAME dialog")

set(failed "")
foreach(case IN LISTS cases)
  set(rc "${WORK}/${case}.rc")
  set(out "${WORK}/${case}.inc")
  file(WRITE "${rc}" "${${case}_rc}")
  file(REMOVE "${out}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DRC=${rc} -DOUT=${out} -P ${SCRIPT}
                  RESULT_VARIABLE result ERROR_VARIABLE error)
  if(case STREQUAL "readable")
    set(said "")
    if(EXISTS "${out}")
      file(READ "${out}" said)
    endif()
    set(want_result 0)
  else()
    # Messages come wrapped at spaces.
    string(REGEX REPLACE "[ \n]+" " " said "${error}")
    set(want_result 1)
    if(EXISTS "${out}")
      list(APPEND failed "${case}: wrote a table anyway")
    endif()
  endif()
  string(FIND "${said}" "${${case}_want}" at)
  if(NOT result EQUAL want_result OR at EQUAL -1)
    list(APPEND failed "${case}: exit ${result}, said:\n${said}${error}")
  endif()
endforeach()

if(failed)
  string(REPLACE ";" "\n" failed "${failed}")
  message(FATAL_ERROR "${failed}")
endif()
