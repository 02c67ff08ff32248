; The Windows installer: per user, without administrator rights. The program writes its database and
; its markers beside itself, so it goes to the user's own programs folder, never under Program Files,
; and never to a folder of the user's choosing: one that others may write (C:\BriskoDerereve, say)
; would let them read the database and plant DLLs beside the program.
;
; makensis -DVERSION=x.y.z -DSTAGE=<program folder> -DFILES=<files.nsh> -DUNFILES=<unfiles.nsh>
;          -DOUTFILE=<installer.exe> BriskoDerereve.nsi
; FILES installs every file of the program folder but the database; UNFILES deletes the same files.
; The program is 64-bit, and so is its installer.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define PRODUCT "BriskoDerereve"
!define OPERATOR "Brisko Derereve Vilamar"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define SETTINGS_KEY "Software\${PRODUCT}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "${OPERATOR}"
Caption "${OPERATOR} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
BrandingText "${OPERATOR} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1046 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1046 "CompanyName" "${OPERATOR}"
VIAddVersionKey /LANG=1046 "FileDescription" "Instalador do ${PRODUCT}"
VIAddVersionKey /LANG=1046 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1046 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1046 "LegalCopyright" "${OPERATOR}"

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\BriskoDerereve.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Abrir o ${PRODUCT} agora"

!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

; Neither /D= nor the folder an earlier version was installed to moves the installation.
Function .onInit
  StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${PRODUCT}"
FunctionEnd

; Files of a running copy cannot be replaced or removed: the operator closes it first. A copy of this
; logon session is found by its instance lock, the mutex named after the executable; a copy of any
; session by the lock beside the database, which it keeps open without letting anyone delete it.
!macro WaitUntilClosed un
Function ${un}WaitUntilClosed
  ${Do}
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "BriskoDerereve.exeMutex") p .r0'
    ${If} $0 == 0
      ; GENERIC_READ, no sharing, OPEN_EXISTING: refused with a sharing violation (32) while open.
      System::Call 'kernel32::CreateFileW(w "$INSTDIR\BD\BANCO.db.lock", i 0x80000000, i 0, p 0, i 3, i 0x80, p 0) p .r0 ?e'
      Pop $1
      ${If} $0 != -1
        System::Call 'kernel32::CloseHandle(p r0)'
        Return
      ${EndIf}
      ${If} $1 != 32
        Return
      ${EndIf}
    ${Else}
      System::Call 'kernel32::CloseHandle(p r0)'
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "O ${PRODUCT} está aberto. Feche o programa (responda Sim ao fechar) e clique em Repetir." \
      /SD IDCANCEL IDRETRY retry
    Abort
  retry:
  ${Loop}
FunctionEnd
!macroend
!insertmacro WaitUntilClosed ""
!insertmacro WaitUntilClosed "un."

Section "Programa"
  Call WaitUntilClosed
  ; An earlier version may have been installed elsewhere: its database comes along once.
  ReadRegStr $0 HKCU "${SETTINGS_KEY}" "InstallDir"
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
  ${AndIfNot} ${FileExists} "$INSTDIR\BD\BANCO.db"
  ${AndIf} ${FileExists} "$0\BD\BANCO.db"
    CreateDirectory "$INSTDIR\BD"
    CopyFiles /SILENT "$0\BD\BANCO.db*" "$INSTDIR\BD"
    Delete "$INSTDIR\BD\BANCO.db.lock"
  ${EndIf}
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  ; The database holds the store's sign-in, account and orders: an update never replaces it.
  SetOutPath "$INSTDIR\BD"
  SetOverwrite off
  File "${STAGE}\BD\BANCO.db"
  SetOverwrite on
  SetOutPath "$INSTDIR"

  CreateShortcut "$SMPROGRAMS\${OPERATOR}.lnk" "$INSTDIR\BriskoDerereve.exe"
  WriteUninstaller "$INSTDIR\Desinstalar.exe"
  WriteRegStr HKCU "${SETTINGS_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${OPERATOR}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${OPERATOR}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\BriskoDerereve.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Desinstalar.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Desinstalar.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Call un.WaitUntilClosed
  !include "${UNFILES}"
  Delete "$INSTDIR\Desinstalar.exe"
  RMDir /r "$INSTDIR\open"
  ; The database goes only when the operator asks; a silent removal keeps it.
  MessageBox MB_YESNO|MB_DEFBUTTON2|MB_ICONQUESTION \
    "Apagar também o banco de dados (conta da loja, configurações e pedidos)?" /SD IDNO IDNO keep_database
  Delete "$INSTDIR\BD\BANCO.db"
  Delete "$INSTDIR\BD\BANCO.db-wal"
  Delete "$INSTDIR\BD\BANCO.db-shm"
  Delete "$INSTDIR\BD\BANCO.db-journal"
  Delete "$INSTDIR\BD\BANCO.db.lock"
  RMDir "$INSTDIR\BD"
  ; The support log goes with the data it tells of.
  RMDir /r "$INSTDIR\log"
keep_database:
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\${OPERATOR}.lnk"
  ; The program writes its autostart entry at every start; a removed program must not be started.
  ReadRegStr $0 HKCU "${RUN_KEY}" "${PRODUCT}"
  StrCpy $1 '"$INSTDIR\BriskoDerereve.exe" --autostart'
  ${If} $0 == $1
    DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
  ${EndIf}
  ; Earlier versions, run elevated, wrote the machine's value too; it goes where this user may
  ; (an elevated removal), and otherwise the program takes it away at its next elevated start.
  ReadRegStr $0 HKLM "${RUN_KEY}" "${PRODUCT}"
  ${If} $0 == $1
    DeleteRegValue HKLM "${RUN_KEY}" "${PRODUCT}"
  ${EndIf}
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${SETTINGS_KEY}"
SectionEnd
