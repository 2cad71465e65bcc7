; The Windows installer: a per-user install that needs no administrator
; rights, with a Start menu entry, "Open with" for .iff files and an
; uninstaller. Built on Linux by build.sh dist:
;   makensis -DVERSION=x.y.z -DSTAGE=folder -DOUTFILE=setup.exe installer.nsi
; STAGE holds what the zip holds: the two programs, the texts, examples\.
; /PATH adds the folder to the user's PATH, as the unticked choice on the
; components page does (for silent installs: setup.exe /S /PATH).
; The programs are 64-bit; so is the installer (and it runs where they do).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"

!define APP "Tevlo Hardpoint Editor"
!define PROGID "Tevlo.HardpointEditor.Mesh"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TevloHardpointEditor"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APP} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${APP} installer"
VIAddVersionKey "LegalCopyright" "MIT licence"

!define MUI_ICON "${STAGE}\..\app_icon.ico"
!define MUI_UNICON "${STAGE}\..\app_icon.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\HardpointEditor.exe"
; The licence is shown for reading: the MIT licence asks nothing of a user.
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "The programs are free software under this licence. Nothing here needs to be accepted: click Next to go on."
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Tevlo Hardpoint Editor" SecProgram
  SectionIn RO
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${STAGE}\HardpointEditor.exe"
  File "${STAGE}\hardpoints.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\THIRD-PARTY-NOTICES.txt"
  SetOutPath "$INSTDIR\examples"
  File "${STAGE}\examples\*.iff"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\HardpointEditor.exe"

  ; "Open with" for .iff files, without taking the type from another program.
  WriteRegStr HKCU "Software\Classes\${PROGID}" "" "Ship mesh"
  WriteRegStr HKCU "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\HardpointEditor.exe,0"
  WriteRegStr HKCU "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\HardpointEditor.exe" "%1"'
  WriteRegStr HKCU "Software\Classes\.iff\OpenWithProgids" "${PROGID}" ""
  WriteRegStr HKCU "Software\Classes\Applications\HardpointEditor.exe\shell\open\command" "" '"$INSTDIR\HardpointEditor.exe" "%1"'
  WriteRegStr HKCU "Software\Classes\Applications\HardpointEditor.exe\SupportedTypes" ".iff" ""
  WriteRegStr HKCU "Software\Classes\Applications\HardpointEditor.exe" "FriendlyAppName" "${APP}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Tevlo Hardpoint Editor developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\HardpointEditor.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Unticked unless asked for: hardpoints.exe from any Command Prompt.
Section /o "Add hardpoints.exe to the PATH" SecPath
  ReadRegStr $0 HKCU "Environment" "Path"
  StrCpy $1 "$INSTDIR"
  Call PathHasEntry
  ${If} $2 == 0
    ${If} $0 == ""
      WriteRegExpandStr HKCU "Environment" "Path" "$INSTDIR"
    ${Else}
      WriteRegExpandStr HKCU "Environment" "Path" "$0;$INSTDIR"
    ${EndIf}
    ; The uninstaller takes out only what this put in.
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "AddedToPath" 1
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${EndIf}
SectionEnd

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PATH" $1
  ${IfNot} ${Errors}
    SectionGetFlags ${SecPath} $1
    IntOp $1 $1 | ${SF_SELECTED}
    SectionSetFlags ${SecPath} $1
  ${EndIf}
FunctionEnd

; Whether the ;-separated list $0 holds the entry $1 (letters in either
; case): $2 is 1 or 0.
!macro PATH_HAS_ENTRY un
Function ${un}PathHasEntry
  StrCpy $2 0
  StrCpy $3 ""
  StrCpy $4 0
  loop:
    StrCpy $5 $0 1 $4
    ${If} $5 == ""
    ${OrIf} $5 == ";"
      ${If} $3 == $1
        StrCpy $2 1
        Return
      ${EndIf}
      StrCpy $3 ""
      ${If} $5 == ""
        Return
      ${EndIf}
    ${Else}
      StrCpy $3 "$3$5"
    ${EndIf}
    IntOp $4 $4 + 1
    Goto loop
FunctionEnd
!macroend
!insertmacro PATH_HAS_ENTRY ""

; The ;-separated list $0 without the entry $1 (letters in either case),
; every other entry kept as it was, empty ones too: in $2.
Function un.PathWithout
  StrCpy $2 ""
  StrCpy $3 ""
  StrCpy $4 0
  StrCpy $6 1  ; no entry kept yet
  loop:
    StrCpy $5 $0 1 $4
    ${If} $5 == ""
    ${OrIf} $5 == ";"
      ${If} $3 != $1
        ${If} $6 == 1
          StrCpy $2 $3
          StrCpy $6 0
        ${Else}
          StrCpy $2 "$2;$3"
        ${EndIf}
      ${EndIf}
      StrCpy $3 ""
      ${If} $5 == ""
        Return
      ${EndIf}
    ${Else}
      StrCpy $3 "$3$5"
    ${EndIf}
    IntOp $4 $4 + 1
    Goto loop
FunctionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "The editor, hardpoints.exe, the examples, the Start menu entry and Open with for .iff files."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecPath} "Lets hardpoints.exe run from any Command Prompt or PowerShell without its folder. Uninstalling takes it out again."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
  SetShellVarContext current
  ReadRegDWORD $7 HKCU "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $7 == 1
    ReadRegStr $0 HKCU "Environment" "Path"
    StrCpy $1 "$INSTDIR"
    Call un.PathWithout
    ${If} $2 == ""
      DeleteRegValue HKCU "Environment" "Path"
    ${Else}
      WriteRegExpandStr HKCU "Environment" "Path" $2
    ${EndIf}
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${EndIf}
  Delete "$SMPROGRAMS\${APP}.lnk"
  DeleteRegValue HKCU "Software\Classes\.iff\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKCU "Software\Classes\.iff\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "Software\Classes\.iff"
  DeleteRegKey HKCU "Software\Classes\${PROGID}"
  DeleteRegKey HKCU "Software\Classes\Applications\HardpointEditor.exe"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; Only what the installer put there; anything the user added stays.
  Delete "$INSTDIR\examples\ship.iff"
  Delete "$INSTDIR\examples\empty_hard.iff"
  RMDir "$INSTDIR\examples"
  Delete "$INSTDIR\HardpointEditor.exe"
  Delete "$INSTDIR\hardpoints.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
