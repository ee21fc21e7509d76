; KDX_Lumo's installer: per user, without elevation, into
; %LOCALAPPDATA%\Programs\KDX_Lumo. scripts/package.sh builds it:
;   makensis -DVERSION=1.2.3 -DPUBLISHER=... -DPROGRAM_DIR=<laid-out program folder>
;            -DICON=<KDX_Lumo.ico> -DPICTURES=<skingen's installer folder>
;            -DOUTFILE=<setup.exe> [-DX64] KDX_Lumo.nsi
; X64 makes an x86-64 installer around the x86_64 build (for running it under
; Wine); the release is the 32-bit one.
;
; Command line: /S silent, /D=<folder> (last, unquoted), /NOAUTOSTART leaves
; out the Startup shortcut. A silent run that finds KDX_Lumo running exits
; with code 2 and changes nothing.
;
; The program keeps its settings (config.ini, Macro.dat) beside itself: an
; upgrade writes them only when absent, and an uninstall deletes them only
; when the user agrees (never when silent).

Unicode true
!ifdef X64
  Target amd64-unicode
!endif
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestSupportedOS all
; Drawn at the display's scale, with pictures drawn for it (PicturesForDpi),
; rather than stretched by the system.
ManifestDPIAware true

!define PRODUCT "KDX_Lumo"
!define EXE "KDX_Lumo.exe"
!define UNINSTALLER "Uninstall.exe"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; The program's single-instance mutex: it exists while KDX_Lumo runs.
!define INSTANCE_MUTEX "CKDX_LumoApp"
!define RUNNING_TEXT "$(RunningText)"
; Silent runs that find the program running end with this code.
!define EXIT_RUNNING 2

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINST_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

; The program's look: skingen draws the pictures from the window's palette
; and shapes; the header band and the welcome and finish pages take the
; window's background and its white text. Classic check boxes, since a themed
; one keeps black text whatever its colours.
!include "${PICTURES}/colours.nsh"
!define MUI_BGCOLOR "${KDX_BACKGROUND}"
!define MUI_TEXTCOLOR "${KDX_TEXT}"
!define MUI_FORCECLASSICCONTROLS
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${PICTURES}/header-100.bmp"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${PICTURES}/wizard-100.bmp"
!define MUI_CUSTOMFUNCTION_GUIINIT PicturesForDpi
!define MUI_CUSTOMFUNCTION_UNGUIINIT un.PicturesForDpi

; "Start KDX_Lumo now" opens the Start-menu shortcut, so that the program
; starts exactly as from the Start menu (its folder, no arguments), not as a
; child of Setup.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(StartNowText)"
!define MUI_FINISHPAGE_RUN_FUNCTION StartAsTheShortcutDoes

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; Its languages and the program's own strings in each.
!include "${__FILEDIR__}\languages.nsh"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (C) ${PUBLISHER}"

; The pictures drawn for the display's scale: the smallest set drawn for at
; least that scale (the largest beyond 200 %), fitted to its control. MUI has
; loaded the 100 % set already; the welcome and finish pages load theirs from
; the file when they are shown.
!macro PICTURES_AT UN PERCENT
  !if "${UN}" == ""
    File "/oname=$PLUGINSDIR\modern-wizard.bmp" "${PICTURES}/wizard-${PERCENT}.bmp"
  !endif
  File "/oname=$PLUGINSDIR\modern-header.bmp" "${PICTURES}/header-${PERCENT}.bmp"
  SetBrandingImage /IMGID=1046 /RESIZETOFIT "$PLUGINSDIR\modern-header.bmp"
!macroend
!macro PICTURES_FOR_DPI UN
Function ${UN}PicturesForDpi
  InitPluginsDir
  System::Call 'user32::GetDC(p 0) p.r1'
  System::Call 'gdi32::GetDeviceCaps(p r1, i 88) i.r0' ; LOGPIXELSX
  System::Call 'user32::ReleaseDC(p 0, p r1)'
  ${If} $0 > 168
    !insertmacro PICTURES_AT "${UN}" 200
  ${ElseIf} $0 > 144
    !insertmacro PICTURES_AT "${UN}" 175
  ${ElseIf} $0 > 120
    !insertmacro PICTURES_AT "${UN}" 150
  ${ElseIf} $0 > 96
    !insertmacro PICTURES_AT "${UN}" 125
  ${EndIf}
FunctionEnd
!macroend
!insertmacro PICTURES_FOR_DPI ""
!insertmacro PICTURES_FOR_DPI "un."

Function StartAsTheShortcutDoes
  ExecShell "open" "$SMPROGRAMS\${PRODUCT}.lnk"
FunctionEnd

; Waits while KDX_Lumo runs: Retry/Cancel when interactive; a silent run ends
; at once with EXIT_RUNNING. Called before anything is changed.
!macro REFUSE_WHILE_RUNNING UN
Function ${UN}RefuseWhileRunning
  ${Do}
    ; Only "no such mutex" (ERROR_FILE_NOT_FOUND) means it does not run: a
    ; mutex that cannot be opened (access denied: a copy started as
    ; administrator) is there all the same.
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${INSTANCE_MUTEX}") p.r0 ?e'
    Pop $1
    ${If} $0 P= 0
    ${AndIf} $1 = 2
      ${Break}
    ${EndIf}
    ${If} $0 P<> 0
      System::Call 'kernel32::CloseHandle(p r0)'
    ${EndIf}
    ${If} ${Silent}
      SetErrorLevel ${EXIT_RUNNING}
      Quit
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${RUNNING_TEXT}" IDRETRY retry
    SetErrorLevel 1
    Quit
    retry:
  ${Loop}
FunctionEnd
!macroend
!insertmacro REFUSE_WHILE_RUNNING ""
!insertmacro REFUSE_WHILE_RUNNING "un."

Section "KDX_Lumo" SecProgram
  SectionIn RO
  ; The user may have started the program while the pages were shown.
  Call RefuseWhileRunning

  SetOutPath "$INSTDIR"
  File "${PROGRAM_DIR}/${EXE}"
  File "${PROGRAM_DIR}/kdxctl.exe"
  ; The user's settings and macros: only on the first install.
  SetOverwrite off
  File "${PROGRAM_DIR}/config.ini"
  File "${PROGRAM_DIR}/Macro.dat"
  SetOverwrite on
  ; The skins are the program's own: replaced whole, so no stale file stays.
  RMDir /r "$INSTDIR\skins"
  SetOutPath "$INSTDIR\skins"
  File /r "${PROGRAM_DIR}/skins/*"
  SetOutPath "$INSTDIR"

  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

; At sign-in the program starts hidden, with its tray icon (/tray).
Section "$(AutostartSection)" SecAutostart
  CreateShortcut "$SMSTARTUP\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "/tray" "$INSTDIR\${EXE}" 0
SectionEnd

; An upgrade without the option drops the shortcut an earlier install made.
Section "-AutostartOff"
  ${IfNot} ${SectionIsSelected} ${SecAutostart}
    Delete "$SMSTARTUP\${PRODUCT}.lnk"
  ${EndIf}
SectionEnd

; --- Shared profiles (.kdxprofile) and backups (.kdxbackup) ------------------
; File types of this user only (HKCU\Software\Classes): a double-click
; starts the program with the file, or hands it to the running program, which
; asks before it imports or restores. The uninstaller removes them, an
; extension only while it still names this program's type.
!define SHARE_EXT ".kdxprofile"
!define SHARE_CLASS "KDX_Lumo.Profile"
!define BACKUP_EXT ".kdxbackup"
!define BACKUP_CLASS "KDX_Lumo.Backup"
!define SHCNE_ASSOCCHANGED 0x08000000

!macro REGISTER_FILE_TYPE EXT CLASS DESCRIPTION
  WriteRegStr HKCU "Software\Classes\${EXT}" "" "${CLASS}"
  WriteRegStr HKCU "Software\Classes\${CLASS}" "" "${DESCRIPTION}"
  WriteRegStr HKCU "Software\Classes\${CLASS}\DefaultIcon" "" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "Software\Classes\${CLASS}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'
!macroend

!macro UNREGISTER_FILE_TYPE EXT CLASS
  ReadRegStr $0 HKCU "Software\Classes\${EXT}" ""
  ${If} $0 == "${CLASS}"
    DeleteRegKey HKCU "Software\Classes\${EXT}"
  ${EndIf}
  DeleteRegKey HKCU "Software\Classes\${CLASS}"
!macroend

Section "-FileTypes"
  !insertmacro REGISTER_FILE_TYPE "${SHARE_EXT}" "${SHARE_CLASS}" "$(ShareFileType)"
  !insertmacro REGISTER_FILE_TYPE "${BACKUP_EXT}" "${BACKUP_CLASS}" "$(BackupFileType)"
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd

Function un.RemoveFileTypes
  !insertmacro UNREGISTER_FILE_TYPE "${SHARE_EXT}" "${SHARE_CLASS}"
  !insertmacro UNREGISTER_FILE_TYPE "${BACKUP_EXT}" "${BACKUP_CLASS}"
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
FunctionEnd
; --- end of shared profiles and backups ---------------------------------------

Function .onInit
  Call RefuseWhileRunning
  ; An upgrade keeps the earlier choice: no Startup shortcut, no option.
  ReadRegStr $0 HKCU "${UNINST_KEY}" "UninstallString"
  ${If} $0 != ""
  ${AndIfNot} ${FileExists} "$SMSTARTUP\${PRODUCT}.lnk"
    !insertmacro UnselectSection ${SecAutostart}
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/NOAUTOSTART" $1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecAutostart}
  ${EndIf}
FunctionEnd

Function un.onInit
  Call un.RefuseWhileRunning
FunctionEnd

Section "Uninstall"
  Call un.RefuseWhileRunning

  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\kdxctl.exe"
  RMDir /r "$INSTDIR\skins"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SMSTARTUP\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINST_KEY}"
  Call un.RemoveFileTypes

  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
    "$(KeepSettingsQuestion)" \
    /SD IDNO IDNO keep
  Delete "$INSTDIR\config.ini"
  Delete "$INSTDIR\Macro.dat"
  ; What saves cut short by a crash or a power cut left beside them.
  Delete "$INSTDIR\config.ini.kdx*.tmp"
  Delete "$INSTDIR\config.ini.kdx*.old"
  Delete "$INSTDIR\Macro.dat.kdx*.tmp"
  Delete "$INSTDIR\Macro.dat.kdx*.old"
  ; And what an import or restore cut short left (the journal, see README).
  Delete "$INSTDIR\config.ini.journal"
  Delete "$INSTDIR\config.ini.journal.kdx*.tmp"
  keep:

  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only when empty: files the user put there stay.
  RMDir "$INSTDIR"
SectionEnd
