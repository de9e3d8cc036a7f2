; The Windows installer of morva!: morva.scr and its scene folder go into the
; Windows directory, where the saver looks for them; an uninstaller and an
; Add/Remove Programs entry are written; a component, on by default, makes
; morva! the current screen saver and remembers the one it replaces.
;
; Uninstall keeps the promise of the Linux uninstall: it removes only files
; that still hold exactly what was installed (their SHA-256, taken at build
; time, is compiled into the uninstaller); a file the user added to the scene
; folder or changed there stays, with the folder, and the uninstaller says
; so. The screen saver it replaced is given back, unless the user has chosen
; another one since.
;
; Built by the installer/ CMake target (morva_installer), which writes
; morva_files.nsh, the list of the scene's files with their hashes:
;   makensis -DVERSION=<x.y.z> -DSCR=<morva.scr> -DWINDOWS_DIR=<folder holding the scene folder>
;            -DFILES=<morva_files.nsh> -DOUTFILE=<morva-setup-x.y.z.exe> morva.nsi
; Silent: morva-setup-x.y.z.exe /S [/KEEPSAVER]; uninstall: morva-uninstall.exe /S
;
; Sections: settings, pages, the file hash, install, uninstall.

; ---- Settings ----
Unicode true
Target amd64-unicode
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh
!include MUI2.nsh

!define PRODUCT "morva! screen saver"
!define PUBLISHER "morva! developers"
; The folder name the saver reads its scene from, in the Windows directory.
!define DATA "###morva!_data###"
!define SAVER "morva.scr"
!define UNINSTALLER "morva-uninstall.exe"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\morva"
!define DESKTOP_KEY "Control Panel\Desktop"
!include "${FILES}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$WINDIR"
; The Windows directory and HKLM are the administrator's.
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

; ---- Pages ----
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This puts the morva! screen saver and its scene into the Windows directory.$\r$\n$\r$\nThe screen saver can then be chosen, tried and timed in the screen saver settings, like the ones that came with Windows.$\r$\n$\r$\nClick Next to continue."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
; The finish page offers the settings, where the saver can be tried.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open the screen saver settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function OpenScreenSaverSettings
  Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
FunctionEnd

; ---- The file hash ----
; un.FileSha256: the SHA-256 of the file named on the stack, in lower-case
; hex, back on the stack; "" when it cannot be read. It goes through the
; system's own CryptoAPI, so the uninstaller needs no plug-in of its own.
!define PROV_RSA_AES 24
!define CRYPT_VERIFYCONTEXT 0xF0000000
!define CALG_SHA_256 0x800C
!define HP_HASHVAL 2
!define READ_CHUNK 65536
Function un.FileSha256
  Exch $0 ; the path
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  StrCpy $8 "" ; the result
  System::Call 'advapi32::CryptAcquireContextW(*p .r1, p 0, p 0, i ${PROV_RSA_AES}, i ${CRYPT_VERIFYCONTEXT}) i .r7'
  ${If} $7 <> 0
    System::Call 'advapi32::CryptCreateHash(p r1, i ${CALG_SHA_256}, p 0, i 0, *p .r2) i .r7'
    ${If} $7 <> 0
      ; GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING
      System::Call 'kernel32::CreateFileW(w r0, i 0x80000000, i 1, p 0, i 3, i 0, p 0) p .r3'
      ${If} $3 P<> -1
        System::Alloc ${READ_CHUNK}
        Pop $4
        StrCpy $6 "reading"
        ${Do}
          System::Call 'kernel32::ReadFile(p r3, p r4, i ${READ_CHUNK}, *i .r5, p 0) i .r7'
          ${If} $7 = 0
            StrCpy $6 "failed"
            ${Break}
          ${EndIf}
          ${If} $5 = 0
            StrCpy $6 "read"
            ${Break}
          ${EndIf}
          System::Call 'advapi32::CryptHashData(p r2, p r4, i r5, i 0) i .r7'
          ${If} $7 = 0
            StrCpy $6 "failed"
            ${Break}
          ${EndIf}
        ${Loop}
        System::Call 'kernel32::CloseHandle(p r3)'
        ${If} $6 == "read"
          System::Call 'advapi32::CryptGetHashParam(p r2, i ${HP_HASHVAL}, p r4, *i 32, i 0) i .r7'
          ${If} $7 <> 0
            ${For} $5 0 31
              IntPtrOp $6 $4 + $5
              System::Call '*$6(&i1 .r7)'
              IntOp $7 $7 & 0xFF
              IntFmt $7 "%02x" $7
              StrCpy $8 "$8$7"
            ${Next}
          ${EndIf}
        ${EndIf}
        System::Free $4
      ${EndIf}
      System::Call 'advapi32::CryptDestroyHash(p r2)'
    ${EndIf}
    System::Call 'advapi32::CryptReleaseContext(p r1, i 0)'
  ${EndIf}
  StrCpy $0 $8
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; ---- Install ----
!macro InstallSceneFile NAME HASH
  File "${WINDOWS_DIR}/${DATA}/${NAME}"
!macroend

Section "morva! screen saver (required)" SecFiles
  SectionIn RO
  SetOutPath "$WINDIR"
  File "/oname=${SAVER}" "${SCR}"
  SetOutPath "$WINDIR\${DATA}"
  !insertmacro MorvaForEachSceneFile InstallSceneFile
  SetOutPath "$WINDIR"
  WriteUninstaller "$WINDIR\${UNINSTALLER}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$WINDIR\${SAVER}"
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$WINDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$WINDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$WINDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
  SectionGetSize ${SecFiles} $0
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

; rememberDesktopValue NAME: keeps the user's value of "Control Panel\Desktop"
; NAME as "Previous NAME" in the uninstall entry, or notes that there was none.
!macro RememberDesktopValue NAME
  ClearErrors
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "${NAME}"
  ${If} ${Errors}
    DeleteRegValue HKLM "${UNINST_KEY}" "Previous ${NAME}"
    WriteRegDWORD HKLM "${UNINST_KEY}" "Previous ${NAME} unset" 1
  ${Else}
    WriteRegStr HKLM "${UNINST_KEY}" "Previous ${NAME}" "$0"
    DeleteRegValue HKLM "${UNINST_KEY}" "Previous ${NAME} unset"
  ${EndIf}
!macroend

Section "Make it the current screen saver" SecCurrent
  ; On a reinstall morva! is the current saver already: what it replaced was
  ; remembered by the first install and must not become morva! itself.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 != "$WINDIR\${SAVER}"
    !insertmacro RememberDesktopValue "SCRNSAVE.EXE"
    !insertmacro RememberDesktopValue "ScreenSaveActive"
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$WINDIR\${SAVER}"
  WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:${DESKTOP_KEY}" /TIMEOUT=500
SectionEnd

LangString DESC_SecFiles ${LANG_ENGLISH} "morva.scr and its scene, in the Windows directory."
LangString DESC_SecCurrent ${LANG_ENGLISH} "Choose morva! as the screen saver now; uninstalling gives the current one back."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecFiles} $(DESC_SecFiles)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecCurrent} $(DESC_SecCurrent)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  ; /KEEPSAVER: install without choosing morva! (for silent installs).
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/KEEPSAVER" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecCurrent} 0
  ${EndIf}
FunctionEnd

; ---- Uninstall ----
Var kept ; the kept files' names, one a line, for the closing message

; RemoveIfUnchanged PATH HASH: removes PATH when it holds what was installed.
!macro RemoveIfUnchanged PATH HASH
  ${If} ${FileExists} "${PATH}"
    Push "${PATH}"
    Call un.FileSha256
    Pop $0
    ${If} $0 == "${HASH}"
      Delete "${PATH}"
      ${If} ${FileExists} "${PATH}"
        DetailPrint "Could not remove ${PATH}: it is in use"
        StrCpy $kept "$kept$\r$\n${PATH} (in use)"
      ${EndIf}
    ${Else}
      DetailPrint "Kept ${PATH}: it changed after the install"
      StrCpy $kept "$kept$\r$\n${PATH} (changed after the install)"
    ${EndIf}
  ${EndIf}
!macroend

!macro RemoveSceneFile NAME HASH
  !insertmacro RemoveIfUnchanged "$WINDIR\${DATA}\${NAME}" "${HASH}"
!macroend

; RestoreDesktopValue NAME: gives "Control Panel\Desktop" NAME back the value
; the install remembered, or removes it where there was none.
!macro RestoreDesktopValue NAME
  ReadRegDWORD $1 HKLM "${UNINST_KEY}" "Previous ${NAME} unset"
  ClearErrors
  ReadRegStr $2 HKLM "${UNINST_KEY}" "Previous ${NAME}"
  ${If} $1 = 1
    DeleteRegValue HKCU "${DESKTOP_KEY}" "${NAME}"
  ${ElseIfNot} ${Errors}
    WriteRegStr HKCU "${DESKTOP_KEY}" "${NAME}" "$2"
  ${EndIf}
!macroend

Section "Uninstall"
  StrCpy $kept ""
  !insertmacro RemoveIfUnchanged "$WINDIR\${SAVER}" "${SAVER_SHA256}"
  !insertmacro MorvaForEachSceneFile RemoveSceneFile
  ; Never recursive: the folder goes only when nothing is left in it.
  RMDir "$WINDIR\${DATA}"
  ${If} ${FileExists} "$WINDIR\${DATA}\*.*"
    DetailPrint "Kept $WINDIR\${DATA}\: it holds files that were not installed or changed since"
    StrCpy $2 ""
    FindFirst $0 $1 "$WINDIR\${DATA}\*.*"
    ${DoWhile} $1 != ""
      ${If} $1 != "."
      ${AndIf} $1 != ".."
        DetailPrint "  $1"
        ${If} $2 != ""
          StrCpy $2 "$2, "
        ${EndIf}
        StrCpy $2 "$2$1"
      ${EndIf}
      FindNext $0 $1
    ${Loop}
    FindClose $0
    StrCpy $kept "$kept$\r$\n$WINDIR\${DATA}\, which holds: $2"
  ${EndIf}

  ; Only where morva! is still the chosen saver: a saver chosen since stays.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == "$WINDIR\${SAVER}"
    !insertmacro RestoreDesktopValue "SCRNSAVE.EXE"
    !insertmacro RestoreDesktopValue "ScreenSaveActive"
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:${DESKTOP_KEY}" /TIMEOUT=500
  ${EndIf}

  DeleteRegKey HKLM "${UNINST_KEY}"
  ${If} $kept != ""
    MessageBox MB_OK|MB_ICONINFORMATION "These were kept, since they hold what you added or changed:$kept" /SD IDOK
  ${EndIf}
  ; Last, so that whoever waits for the uninstall can wait for this file to go.
  Delete "$WINDIR\${UNINSTALLER}"
SectionEnd
