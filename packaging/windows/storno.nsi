; The Windows installer of storno: a 64-bit, Unicode NSIS script, built by make-installer.sh:
;   makensis -DVERSION=1.6.1.0 -DEXE=path/storno.exe -DROOT=repository [-DOUTFILE=setup.exe]
;            storno.nsi
; It installs storno.exe, README.md, LICENSE and the installed-layout marker into
; Program Files\storno, makes %ProgramData%\storno writable by the desk's users, adds the
; Start-menu entry for all users and an uninstaller. /S runs it (and the uninstaller) silently.
; The file is UTF-8 with a byte-order mark: the Start-menu entry and the messages are Cyrillic.

Unicode true
; A native 64-bit installer: Program Files, the registry and System32 are the 64-bit ones without
; redirection, and it runs under a 64-bit-only Wine too.
Target amd64-unicode

!ifndef VERSION
  !error "VERSION is not defined: pass -DVERSION=X.X.X.X (make-installer.sh takes CMakeLists.txt's)"
!endif
!ifndef EXE
  !error "EXE is not defined: pass -DEXE=path of the built storno.exe"
!endif
!ifndef ROOT
  !error "ROOT is not defined: pass -DROOT=path of the repository (README.md, LICENSE)"
!endif
!ifndef OUTFILE
  !define OUTFILE "storno-${VERSION}-setup.exe"
!endif

!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\storno"
!define SHORTCUT "Сторниране.lnk"
; The desk's data: the refund register, its identity and the log (the program's installed layout).
; $APPDATA is %ProgramData% once SetShellVarContext all is in force (.onInit, un.onInit).
!define DATA_DIR "$APPDATA\storno"

!include "MUI2.nsh"
!include "LogicLib.nsh"

Name "Сторниране (storno) ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\storno"
; A new version goes where the last one went.
InstallDirRegKey HKLM "${UNINST_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${ROOT}/LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one taken when the system's is neither.
!insertmacro MUI_LANGUAGE "Bulgarian"
!insertmacro MUI_LANGUAGE "English"

VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "storno"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" \
  "storno ${VERSION} setup: refund workstation for shop cash desks"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" \
  "Copyright (c) the storno developers, MIT License"
VIAddVersionKey /LANG=${LANG_ENGLISH} "OriginalFilename" "storno-${VERSION}-setup.exe"

LangString NeedAdmin ${LANG_BULGARIAN} \
  "Инсталирането и премахването на storno изискват права на администратор."
LangString NeedAdmin ${LANG_ENGLISH} "Installing and removing storno needs administrator rights."
LangString NoMarker ${LANG_BULGARIAN} "Файлът storno.installed не може да бъде създаден в $INSTDIR."
LangString NoMarker ${LANG_ENGLISH} "Cannot create storno.installed in $INSTDIR."

; Both ends write the machine's Program Files, Start menu and HKLM: without an administrator the
; work would fail half done, so it stops before anything is touched. 740 is
; ERROR_ELEVATION_REQUIRED, for whoever runs it silently from a script.
!macro RequireAdmin
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    ${IfNot} ${Silent}
      MessageBox MB_ICONSTOP|MB_OK "$(NeedAdmin)"
    ${EndIf}
    SetErrorLevel 740
    Quit
  ${EndIf}
!macroend

Function .onInit
  SetShellVarContext all
  SetRegView 64
  !insertmacro RequireAdmin
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
  !insertmacro RequireAdmin
FunctionEnd

Section "storno" SecMain
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "/oname=storno.exe" "${EXE}"
  File "/oname=README.md" "${ROOT}/README.md"
  File "/oname=LICENSE" "${ROOT}/LICENSE"

  ; Without the marker storno.exe would take itself for a portable copy and write its data beside
  ; itself, in Program Files, where the desk's users cannot write: no install rather than that one.
  ClearErrors
  FileOpen $0 "$INSTDIR\storno.installed" w
  ${If} ${Errors}
    DetailPrint "$(NoMarker)"
    ${IfNot} ${Silent}
      MessageBox MB_ICONSTOP|MB_OK "$(NoMarker)"
    ${EndIf}
    SetErrorLevel 2
    Abort
  ${EndIf}
  FileClose $0

  ; Every user of the desk refunds into the same register and log, so the folder is theirs to
  ; modify, inherited by what the program makes in it. The Users group by its SID, whatever the
  ; system's language. A failure (an old or stubbed icacls) leaves the folder to administrators
  ; only; it does not undo the install.
  CreateDirectory "${DATA_DIR}"
  nsExec::ExecToLog '"$SYSDIR\icacls.exe" "${DATA_DIR}" /grant *S-1-5-32-545:(OI)(CI)M'
  Pop $0
  ${If} $0 != 0
    DetailPrint "icacls did not give the Users group modify rights on ${DATA_DIR} ($0)"
  ${EndIf}

  CreateShortcut "$SMPROGRAMS\${SHORTCUT}" "$INSTDIR\storno.exe" "" "$INSTDIR\storno.exe" 0

  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "Сторниране (storno)"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\storno.exe"
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
  SectionGetSize ${SecMain} $0
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

; Removes exactly what the installer put down, by name: a file someone added to the program folder
; keeps the folder. The desk's register and log in %ProgramData%\storno stay: they outlive a
; version and are the till's records. A storno.exe still running goes at the next restart.
Section "Uninstall"
  Delete /REBOOTOK "$INSTDIR\storno.exe"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\storno.installed"
  Delete "$INSTDIR\uninstall.exe"
  RMDir /REBOOTOK "$INSTDIR"
  Delete "$SMPROGRAMS\${SHORTCUT}"
  DeleteRegKey HKLM "${UNINST_KEY}"
SectionEnd
