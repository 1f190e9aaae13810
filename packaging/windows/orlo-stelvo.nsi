; The Windows installer of Orlo-Stelvo: the deploy folder of `cmake --install`
; into Program Files, for all users.
;   makensis -DVERSION=x.y.z -DDEPLOY=<deploy folder> -DOUTFILE=<setup.exe> orlo-stelvo.nsi
; tools/windows/package.sh calls it so.
; Command line of the setup: /S (silent), /D=<folder> (last, unquoted),
; /STATION or /STATIONARGS=<arguments of orlo-stelvo-station> (the task that
; starts the capture station at logon).

!macro Required NAME
  !ifndef ${NAME}
    !error "Give -DVERSION=x.y.z -DDEPLOY=<deploy folder> -DOUTFILE=<setup.exe>"
  !endif
!macroend
!insertmacro Required VERSION
!insertmacro Required DEPLOY
!insertmacro Required OUTFILE
!ifndef ICON
  !define ICON "${__FILEDIR__}/../../resources/orlo-stelvo.ico"
!endif

!define PRODUCT "Orlo-Stelvo"
!define PUBLISHER "Ferrovel AG"
!define EXE "orlo-stelvo.exe"
!define PROGID "OrloStelvo.Protocol"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define TASK "Orlo-Stelvo station"

; A 64-bit installer: the program is 64-bit, and it runs under a 64-bit-only Wine.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include Sections.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first is the fallback; the others are taken where Windows speaks them.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "Spanish"
!insertmacro MUI_LANGUAGE "Italian"

LangString SecStationName ${LANG_ENGLISH} "Start the capture station at logon"
LangString SecStationName ${LANG_GERMAN} "Erfassungsstation bei der Anmeldung starten"
LangString SecStationName ${LANG_SPANISH} "Iniciar la estación de captura al iniciar sesión"
LangString SecStationName ${LANG_ITALIAN} "Avviare la stazione di acquisizione all'accesso"

LangString SecProgramDesc ${LANG_ENGLISH} "The program, orlo-stelvo-qvl, the station and the simulator; Start menu entry, file type .qvl."
LangString SecProgramDesc ${LANG_GERMAN} "Programm, orlo-stelvo-qvl, Station und Simulator; Eintrag im Startmenü, Dateityp .qvl."
LangString SecProgramDesc ${LANG_SPANISH} "Programa, orlo-stelvo-qvl, estación y simulador; entrada en el menú Inicio, tipo de archivo .qvl."
LangString SecProgramDesc ${LANG_ITALIAN} "Programma, orlo-stelvo-qvl, stazione e simulatore; voce nel menu Start, tipo di file .qvl."

LangString SecStationDesc ${LANG_ENGLISH} "Starts orlo-stelvo-station at each user's logon with that user's settings (Task Scheduler)."
LangString SecStationDesc ${LANG_GERMAN} "Startet orlo-stelvo-station bei jeder Anmeldung mit den Einstellungen des Benutzers (Aufgabenplanung)."
LangString SecStationDesc ${LANG_SPANISH} "Inicia orlo-stelvo-station en cada inicio de sesión con la configuración del usuario (Programador de tareas)."
LangString SecStationDesc ${LANG_ITALIAN} "Avvia orlo-stelvo-station a ogni accesso con le impostazioni dell'utente (Utilità di pianificazione)."

LangString FileTypeName ${LANG_ENGLISH} "Orlo-Stelvo protocol"
LangString FileTypeName ${LANG_GERMAN} "Orlo-Stelvo-Protokoll"
LangString FileTypeName ${LANG_SPANISH} "Protocolo de Orlo-Stelvo"
LangString FileTypeName ${LANG_ITALIAN} "Protocollo Orlo-Stelvo"

LangString FolderNotEmpty ${LANG_ENGLISH} "The folder $INSTDIR is not empty and holds no Orlo-Stelvo. Choose an empty folder."
LangString FolderNotEmpty ${LANG_GERMAN} "Der Ordner $INSTDIR ist nicht leer und enthält kein Orlo-Stelvo. Wählen Sie einen leeren Ordner."
LangString FolderNotEmpty ${LANG_SPANISH} "La carpeta $INSTDIR no está vacía y no contiene Orlo-Stelvo. Elija una carpeta vacía."
LangString FolderNotEmpty ${LANG_ITALIAN} "La cartella $INSTDIR non è vuota e non contiene Orlo-Stelvo. Scegliere una cartella vuota."

LangString TaskFailed ${LANG_ENGLISH} "The Task Scheduler task that starts the capture station could not be created (schtasks: $0)."
LangString TaskFailed ${LANG_GERMAN} "Die Aufgabe der Aufgabenplanung, die die Erfassungsstation startet, konnte nicht angelegt werden (schtasks: $0)."
LangString TaskFailed ${LANG_SPANISH} "No se pudo crear la tarea del Programador de tareas que inicia la estación de captura (schtasks: $0)."
LangString TaskFailed ${LANG_ITALIAN} "Impossibile creare l'attività dell'Utilità di pianificazione che avvia la stazione di acquisizione (schtasks: $0)."

Var StationArgs

; The uninstaller removes the whole folder, so the folder must hold nothing
; but this program: it is empty, or an earlier install of it.
Function IsOwnFolder
  Push $0
  Push $1
  Push $2
  StrCpy $2 1
  ${IfNot} ${FileExists} "$INSTDIR\${EXE}"
    FindFirst $0 $1 "$INSTDIR\*"
    ${DoWhile} $1 != ""
      ${If} $1 != "."
      ${AndIf} $1 != ".."
        StrCpy $2 0
        ${Break}
      ${EndIf}
      FindNext $0 $1
    ${Loop}
    FindClose $0
  ${EndIf}
  Pop $1
  Pop $0
  Exch $2
FunctionEnd

Function .onVerifyInstDir
  Call IsOwnFolder
  Pop $0
  ${If} $0 != 1
    Abort
  ${EndIf}
FunctionEnd

Section "${PRODUCT}" SecProgram
  SectionIn RO
  Call IsOwnFolder
  Pop $0
  ${If} $0 != 1
    MessageBox MB_ICONSTOP "$(FolderNotEmpty)" /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}

  SetOutPath "$INSTDIR"
  File /r "${DEPLOY}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

  WriteRegStr HKLM "Software\Classes\.qvl" "" "${PROGID}"
  WriteRegStr HKLM "Software\Classes\.qvl\OpenWithProgids" "${PROGID}" ""
  WriteRegStr HKLM "Software\Classes\${PROGID}" "" "$(FileTypeName)"
  WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\${EXE},0"
  WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; XML-escapes the string on the stack.
Function XmlText
  Exch $0
  ${WordReplace} $0 "&" "&amp;" "+" $0
  ${WordReplace} $0 "<" "&lt;" "+" $0
  ${WordReplace} $0 ">" "&gt;" "+" $0
  Exch $0
FunctionEnd

; A task of the group Users runs at the logon of each user as that user, with
; that user's settings; cmd keeps the station's events in a log of the user.
Section /o "$(SecStationName)" SecStation
  InitPluginsDir
  StrCpy $1 '/c ""$INSTDIR\orlo-stelvo-station.exe" $StationArgs >> "%LOCALAPPDATA%\orlo-stelvo-station.log" 2>&1"'
  Push $1
  Call XmlText
  Pop $1
  FileOpen $0 "$PLUGINSDIR\station-task.xml" w
  FileWriteWord $0 0xFEFF
  FileWriteUTF16LE $0 '<?xml version="1.0" encoding="UTF-16"?>$\r$\n'
  FileWriteUTF16LE $0 '<Task version="1.2" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">$\r$\n'
  FileWriteUTF16LE $0 '  <RegistrationInfo><Author>${PUBLISHER}</Author><Description>orlo-stelvo-station ${VERSION}</Description></RegistrationInfo>$\r$\n'
  FileWriteUTF16LE $0 '  <Triggers><LogonTrigger><Enabled>true</Enabled></LogonTrigger></Triggers>$\r$\n'
  FileWriteUTF16LE $0 '  <Principals><Principal id="Users"><GroupId>S-1-5-32-545</GroupId><RunLevel>LeastPrivilege</RunLevel></Principal></Principals>$\r$\n'
  FileWriteUTF16LE $0 '  <Settings>$\r$\n'
  FileWriteUTF16LE $0 '    <MultipleInstancesPolicy>Parallel</MultipleInstancesPolicy>$\r$\n'
  FileWriteUTF16LE $0 '    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>$\r$\n'
  FileWriteUTF16LE $0 '    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>$\r$\n'
  FileWriteUTF16LE $0 '    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>$\r$\n'
  FileWriteUTF16LE $0 '    <RestartOnFailure><Interval>PT1M</Interval><Count>3</Count></RestartOnFailure>$\r$\n'
  FileWriteUTF16LE $0 '  </Settings>$\r$\n'
  FileWriteUTF16LE $0 '  <Actions Context="Users"><Exec><Command>$SYSDIR\cmd.exe</Command><Arguments>$1</Arguments></Exec></Actions>$\r$\n'
  FileWriteUTF16LE $0 '</Task>$\r$\n'
  FileClose $0
  nsExec::ExecToLog '"$SYSDIR\schtasks.exe" /Create /TN "${TASK}" /XML "$PLUGINSDIR\station-task.xml" /F'
  Pop $0
  ${If} $0 != 0
    MessageBox MB_ICONEXCLAMATION "$(TaskFailed)" /SD IDOK
  ${EndIf}
SectionEnd

Function .onInit
  SetShellVarContext all
  SetRegView 64
  ; An update goes where the last install went, unless /D= says otherwise.
  ${If} $INSTDIR == "$PROGRAMFILES64\${PRODUCT}"
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\${EXE}"
      StrCpy $INSTDIR $0
    ${EndIf}
  ${EndIf}
  ${GetParameters} $R0
  ; "/STATIONARGS=a b" quoted whole (as Start-Process and wine pass it) reads
  ; as /STATIONARGS="a b".
  ${WordReplace} $R0 '"/STATIONARGS=' '/STATIONARGS="' "+" $R0
  ${GetOptions} $R0 "/STATIONARGS=" $R1
  ${IfNot} ${Errors}
    StrCpy $StationArgs $R1
    !insertmacro SelectSection ${SecStation}
  ${Else}
    ; GetOptions matches a prefix: "/STATION" also finds "/STATIONX".
    ${GetOptions} $R0 "/STATION" $R1
    ${IfNot} ${Errors}
    ${AndIf} $R1 == ""
      !insertmacro SelectSection ${SecStation}
    ${EndIf}
  ${EndIf}
FunctionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "$(SecProgramDesc)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecStation} "$(SecStationDesc)"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

; The user's settings (HKCU\Software\Orlo-Stelvo), %APPDATA%\Orlo-Stelvo and
; the archive folder stay.
Section "Uninstall"
  nsExec::Exec '"$SYSDIR\schtasks.exe" /End /TN "${TASK}"'
  Pop $0
  nsExec::Exec '"$SYSDIR\schtasks.exe" /Delete /TN "${TASK}" /F'
  Pop $0

  Delete "$SMPROGRAMS\${PRODUCT}.lnk"

  ReadRegStr $0 HKLM "Software\Classes\.qvl" ""
  ${If} $0 == "${PROGID}"
    DeleteRegValue HKLM "Software\Classes\.qvl" ""
  ${EndIf}
  DeleteRegValue HKLM "Software\Classes\.qvl\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKLM "Software\Classes\.qvl\OpenWithProgids"
  DeleteRegKey /ifempty HKLM "Software\Classes\.qvl"
  DeleteRegKey HKLM "Software\Classes\${PROGID}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  ; Only a folder this program was installed into is removed whole.
  ${If} ${FileExists} "$INSTDIR\${EXE}"
    RMDir /r /REBOOTOK "$INSTDIR"
  ${Else}
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
  ${EndIf}
SectionEnd
