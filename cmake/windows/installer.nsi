; The Windows installer: a per-user install that needs no administrator
; rights, with a Start menu entry, "Open with" for .iff files and an
; uninstaller. Built on Linux by build.sh dist:
;   makensis -DVERSION=x.y.z -DSTAGE=folder -DOUTFILE=setup.exe installer.nsi
; STAGE holds what the zip holds: the two programs, the texts, examples\.
; The programs are 64-bit; so is the installer (and it runs where they do).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"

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
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Install"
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

Section "Uninstall"
  SetShellVarContext current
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
