; The Windows installer: fenx for the current user, without administrator rights, under
; %LOCALAPPDATA%\Programs\fenx, with a Start menu entry, the level files' associations, the Tiled
; extension, fenxtool on PATH if chosen, an "Apps & features" entry and an uninstaller that takes back
; exactly what was added. windows/installer/make-installer.sh runs makensis on it.
;
; Defines: VERSION (1.0), FILE_VERSION (1.0.0.0), PACKAGE (the folder of the zip), FILES (the .nsh of
; its files, written by make-installer.sh), ICON (fenxview.ico), OUTFILE.
; Command line, besides NSIS's own /S and /D=FOLDER: /TILED=yes|no (the Tiled extension; default yes)
; and /PATH=yes|no (fenxtool on the user's PATH; default no). An upgrade's defaults are the previous
; installation's choices.

Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh
!include Sections.nsh
!include nsDialogs.nsh
!include "${FILES}"

!define PRODUCT "FENX TOLMAR Level Viewer"
!define PUBLISHER "fenx developers"
!define PROGID "fenx.level"
!define PROGID_NAME "FENX TOLMAR level"
!define CLASSES "Software\Classes"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\fenx"
!define USER_CHOICE "Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
!define TILED_FOLDER "$LOCALAPPDATA\Tiled"
!define TILED_EXTENSIONS "$LOCALAPPDATA\Tiled\extensions"
!define TILED_EXTENSION "$LOCALAPPDATA\Tiled\extensions\fenx-level.js"
; The extension's setting: fenxtool's location, beside (not inside) Tiled's extensions folder.
!define TILED_SETTING "$LOCALAPPDATA\Tiled\fenx-level.txt"
!define SHCNE_ASSOCCHANGED 0x08000000
!define CP_UTF8 65001

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\fenx"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${FILE_VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey "LegalCopyright" "MIT licence"

Var TiledFoldersMade   ; 0: none, 1: the extensions folder, 2: Tiled's folder and that
Var PathList           ; the user's PATH being changed
Var PathHits           ; how many of its entries named our folder
Var PathValueMade      ; 1 when this installer created the Path value
Var ParentMade         ; 1 when this installer created the folder that holds $INSTDIR
Var PreviousParentMade ; 1 when an earlier installation in $INSTDIR had created it
Var Holder             ; the ProgID that holds an extension's double-click, or ""
Var TypesText

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_TEXT_TOP "fenx is installed for you alone, without administrator rights. The Tiled extension lets Tiled open and save levels."
!insertmacro MUI_PAGE_COMPONENTS
Page custom FileTypesPage
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "The viewer is in the Start menu as $\"${PRODUCT}$\"; its open-file dialog starts in your Documents folder.$\r$\n$\r$\nRemove fenx in Settings, Apps & features (or Control Panel, Programs and Features)."
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; --- the file types ----------------------------------------------------------------------------------

; $Holder: the ProgID that opens EXT on a double-click, when it is another program's: the user's own
; choice (Explorer's "Always use this app"), the user's classes, or the machine's.
!macro FindHolder EXT
  StrCpy $Holder ""
  ReadRegStr $0 HKCU "${USER_CHOICE}\.${EXT}\UserChoice" "ProgId"
  ${If} $0 != ""
  ${AndIf} $0 != "${PROGID}"
    StrCpy $Holder $0
  ${EndIf}
  ReadRegStr $0 HKCU "${CLASSES}\.${EXT}" ""
  ${If} $Holder == ""
  ${AndIf} $0 != ""
  ${AndIf} $0 != "${PROGID}"
    StrCpy $Holder $0
  ${EndIf}
  ReadRegStr $0 HKLM "${CLASSES}\.${EXT}" ""
  ${If} $Holder == ""
  ${AndIf} $0 != ""
  ${AndIf} $0 != "${PROGID}"
    StrCpy $Holder $0
  ${EndIf}
!macroend

!macro DescribeType EXT
  !insertmacro FindHolder ${EXT}
  ${If} $Holder == ""
    StrCpy $TypesText "$TypesText.${EXT} files: a double-click opens them in the viewer.$\r$\n"
  ${Else}
    StrCpy $TypesText "$TypesText.${EXT} files: they stay with the program that opens them now ($Holder); the viewer is added to their $\"Open with$\" list.$\r$\n"
  ${EndIf}
!macroend

Function FileTypesPage
  !insertmacro MUI_HEADER_TEXT "Level files" "Which files the viewer opens on a double-click"
  StrCpy $TypesText ""
  !insertmacro DescribeType FT1
  !insertmacro DescribeType FT2
  !insertmacro DescribeType FT3
  StrCpy $TypesText "$TypesText$\r$\nThe viewer becomes the program of a level type only where no other program holds it.$\r$\n$\r$\nThe tile files (BACK0.FT1 to SOLID3.FT1, and so for .FT2 and .FT3) share the levels' extensions: a double-clicked tile file starts the viewer, which ends at once without a window, as it does for every file that is not a level."
  nsDialogs::Create 1018
  Pop $0
  ${If} $0 == error
    Abort
  ${EndIf}
  ${NSD_CreateLabel} 0 0 100% 100% "$TypesText"
  Pop $0
  nsDialogs::Show
FunctionEnd

!macro Associate EXT
  WriteRegStr HKCU "${CLASSES}\.${EXT}\OpenWithProgids" "${PROGID}" ""
  !insertmacro FindHolder ${EXT}
  ${If} $Holder == ""
    WriteRegStr HKCU "${CLASSES}\.${EXT}" "" "${PROGID}"
    DetailPrint ".${EXT} files open in the viewer on a double-click."
  ${Else}
    DetailPrint ".${EXT} files stay with $Holder; the viewer is in their $\"Open with$\" list."
  ${EndIf}
!macroend

; Only what is ours: the default where it still names our ProgID, our entry of the "Open with" list,
; and the keys only when nothing else is left in them.
!macro Dissociate EXT
  ReadRegStr $0 HKCU "${CLASSES}\.${EXT}" ""
  ${If} $0 == "${PROGID}"
    DeleteRegValue HKCU "${CLASSES}\.${EXT}" ""
  ${EndIf}
  DeleteRegValue HKCU "${CLASSES}\.${EXT}\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty /ifnovalues HKCU "${CLASSES}\.${EXT}\OpenWithProgids"
  DeleteRegKey /ifempty /ifnovalues HKCU "${CLASSES}\.${EXT}"
!macroend

; --- the user's PATH ---------------------------------------------------------------------------------

; $PathList without its entries that name $INSTDIR (in any letter case, with or without a final
; backslash, quoted or not); $PathHits counts them. Every other entry stays as it was, empty ones too.
!macro DropOurPathEntries un
Function ${un}DropOurPathEntries
  Push $0  ; index
  Push $1  ; character
  Push $2  ; entry
  Push $3  ; the list kept
  Push $4  ; entries kept
  StrCpy $0 0
  StrCpy $2 ""
  StrCpy $3 ""
  StrCpy $4 0
  StrCpy $PathHits 0
  ${Do}
    StrCpy $1 $PathList 1 $0
    ${If} $1 == ";"
    ${OrIf} $1 == ""
      ${If} $2 == $INSTDIR
      ${OrIf} $2 == "$INSTDIR\"
      ${OrIf} $2 == "$\"$INSTDIR$\""
        IntOp $PathHits $PathHits + 1
      ${ElseIf} $4 == 0
        StrCpy $3 $2
        IntOp $4 $4 + 1
      ${Else}
        StrCpy $3 "$3;$2"
        IntOp $4 $4 + 1
      ${EndIf}
      ${If} $1 == ""
        ${ExitDo}
      ${EndIf}
      StrCpy $2 ""
    ${Else}
      StrCpy $2 "$2$1"
    ${EndIf}
    IntOp $0 $0 + 1
  ${Loop}
  StrCpy $PathList $3
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro DropOurPathEntries ""
!insertmacro DropOurPathEntries "un."

; $0: 1 when HKCU\Environment has a value named Path (of any type or length).
!macro PathValueExists un
Function ${un}PathValueExists
  Push $1
  Push $2
  StrCpy $1 0
  StrCpy $0 0
  ${Do}
    ClearErrors
    EnumRegValue $2 HKCU "Environment" $1
    ${If} ${Errors}
    ${OrIf} $2 == ""
      ${ExitDo}
    ${EndIf}
    ${If} $2 == "Path"
      StrCpy $0 1
      ${ExitDo}
    ${EndIf}
    IntOp $1 $1 + 1
  ${Loop}
  Pop $2
  Pop $1
FunctionEnd
!macroend
!insertmacro PathValueExists ""


Function AddToUserPath
  StrCpy $PathValueMade 0
  ClearErrors
  ReadRegStr $PathList HKCU "Environment" "Path"
  ${If} ${Errors}
    Call PathValueExists
    ${If} $0 == 1
      ; Longer than this installer can hold, or not text: written back, it would be cut.
      MessageBox MB_OK|MB_ICONEXCLAMATION "Your PATH was left as it is: it is too long for this installer to change safely. Add $INSTDIR to it by hand to run fenxtool from any folder." /SD IDOK
      DetailPrint "PATH left as it is (too long to change safely)"
      Return
    ${EndIf}
    StrCpy $PathList ""
    StrCpy $PathValueMade 1
  ${EndIf}
  StrLen $0 $PathList
  StrLen $1 $INSTDIR
  IntOp $0 $0 + $1
  IntOp $0 $0 + 2
  ${If} $0 >= ${NSIS_MAX_STRLEN}
    MessageBox MB_OK|MB_ICONEXCLAMATION "Your PATH was left as it is: it is too long for this installer to change safely. Add $INSTDIR to it by hand to run fenxtool from any folder." /SD IDOK
    DetailPrint "PATH left as it is (too long to change safely)"
    Return
  ${EndIf}
  Call DropOurPathEntries
  ${If} $PathHits > 0
    DetailPrint "$INSTDIR is on your PATH already"
    Return
  ${EndIf}
  ${If} $PathList == ""
    StrCpy $PathList $INSTDIR
  ${ElseIf} $PathList == ";"
    StrCpy $PathList "$PathList$INSTDIR"
  ${Else}
    StrCpy $0 $PathList 1 -1
    ${If} $0 == ";"
      StrCpy $PathList "$PathList$INSTDIR"
    ${Else}
      StrCpy $PathList "$PathList;$INSTDIR"
    ${EndIf}
  ${EndIf}
  WriteRegExpandStr HKCU "Environment" "Path" $PathList
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "AddedToPath" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "PathValueMade" $PathValueMade
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  DetailPrint "fenxtool is on your PATH ($INSTDIR) in programs started from now on"
FunctionEnd

Function un.RemoveFromUserPath
  ClearErrors
  ReadRegStr $PathList HKCU "Environment" "Path"
  ${IfThen} ${Errors} ${|} Return ${|}
  Call un.DropOurPathEntries
  ${IfThen} $PathHits == 0 ${|} Return ${|}
  ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "PathValueMade"
  ${If} $PathList == ""
  ${AndIf} $0 == 1
    DeleteRegValue HKCU "Environment" "Path"
  ${Else}
    WriteRegExpandStr HKCU "Environment" "Path" $PathList
  ${EndIf}
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
FunctionEnd

; --- the Tiled extension's setting -------------------------------------------------------------------

; fenxtool.exe's full path and a line end, in UTF-8 as the extension reads the file (NSIS's own
; FileWrite would write the ANSI code page, which loses letters of other languages).
Function WriteTiledSetting
  StrCpy $0 "$INSTDIR\fenxtool.exe$\n"
  System::Call 'kernel32::WideCharToMultiByte(i ${CP_UTF8}, i 0, w r0, i -1, p 0, i 0, p 0, p 0) i .r1'
  System::Alloc $1
  Pop $2
  System::Call 'kernel32::WideCharToMultiByte(i ${CP_UTF8}, i 0, w r0, i -1, p r2, i r1, p 0, p 0) i .r1'
  IntOp $1 $1 - 1  ; without the final NUL
  ClearErrors
  FileOpen $3 "${TILED_SETTING}" w
  ${If} ${Errors}
    System::Free $2
    DetailPrint "${TILED_SETTING} could not be written: set fenxtool's location in Tiled (Edit > Set fenxtool Location...)"
    Return
  ${EndIf}
  System::Call 'kernel32::WriteFile(p r3, p r2, i r1, *i .r4, p 0) i .r5'
  FileClose $3
  System::Free $2
FunctionEnd

; $0: 1 when the setting file still names our fenxtool.exe (a line, read as UTF-8).
Function un.TiledSettingIsOurs
  StrCpy $0 0
  ClearErrors
  FileOpen $3 "${TILED_SETTING}" r
  ${IfThen} ${Errors} ${|} Return ${|}
  System::Alloc 4096  ; zeroed: what is read ends with a NUL
  Pop $2
  System::Call 'kernel32::ReadFile(p r3, p r2, i 4095, *i .r4, p 0) i .r5'
  FileClose $3
  System::Call 'kernel32::MultiByteToWideChar(i ${CP_UTF8}, i 0, p r2, i -1, w .r6, i ${NSIS_MAX_STRLEN}) i .r7'
  System::Free $2
  ${IfThen} $7 == 0 ${|} Return ${|}
  ; Without the line end and the spaces around it, as the extension reads it.
  ${Do}
    StrCpy $1 $6 1 -1
    ${If} $1 == "$\n"
    ${OrIf} $1 == "$\r"
    ${OrIf} $1 == " "
    ${OrIf} $1 == "$\t"
      StrCpy $6 $6 -1
    ${Else}
      ${ExitDo}
    ${EndIf}
  ${Loop}
  ${If} $6 == "$INSTDIR\fenxtool.exe"
    StrCpy $0 1
  ${EndIf}
FunctionEnd

; --- an earlier installation -------------------------------------------------------------------------

; Its own uninstaller takes back what it added (so files this version no longer ships go too); this
; installation then adds its own again.
Function RemovePreviousVersion
  StrCpy $PreviousParentMade 0
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "DisplayVersion"
  ReadRegDWORD $3 HKCU "${UNINSTALL_KEY}" "ParentMade"
  ${IfThen} $0 == "" ${|} Return ${|}
  ${IfNotThen} ${FileExists} "$0\uninstall.exe" ${|} Return ${|}
  DetailPrint "Removing version $1 from $0"
  ClearErrors
  ExecWait '"$0\uninstall.exe" /S _?=$0' $2
  ${If} ${Errors}
  ${OrIf} $2 != 0
    MessageBox MB_OK|MB_ICONSTOP "Version $1 in $0 could not be removed (status $2); nothing was changed. Remove it in Apps & features, then run this installer again." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  ; Run in place (_?=), the uninstaller cannot remove itself, nor the folders that hold it.
  Delete "$0\uninstall.exe"
  RMDir "$0"
  ${If} $3 == 1
    ${If} $0 == $INSTDIR
      StrCpy $PreviousParentMade 1
    ${Else}
      ${GetParent} $0 $4
      RMDir $4
    ${EndIf}
  ${EndIf}
FunctionEnd

; --- the choices -------------------------------------------------------------------------------------

; A /NAME=yes|no option of the command line selects or clears SECTION; anything else ends the installer.
!macro ChoiceFromCommandLine NAME SECTION
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/${NAME}=" $R1
  ${IfNot} ${Errors}
    ${If} $R1 == "yes"
      !insertmacro SelectSection ${SECTION}
    ${ElseIf} $R1 == "no"
      !insertmacro UnselectSection ${SECTION}
    ${Else}
      MessageBox MB_OK|MB_ICONSTOP "/${NAME}= takes yes or no, not $\"$R1$\"." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
!macroend

!macro ChoiceFromPreviousVersion VALUE SECTION
  ClearErrors
  ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "${VALUE}"
  ${IfNot} ${Errors}
    ${If} $0 == 1
      !insertmacro SelectSection ${SECTION}
    ${Else}
      !insertmacro UnselectSection ${SECTION}
    ${EndIf}
  ${EndIf}
!macroend

; --- the sections ------------------------------------------------------------------------------------

Section "!${PRODUCT}" SecProgram
  SectionIn RO
  Call RemovePreviousVersion

  ${GetParent} $INSTDIR $0
  StrCpy $ParentMade 0
  ${IfNot} ${FileExists} "$0\*.*"
    StrCpy $ParentMade 1
  ${EndIf}
  ${IfThen} $PreviousParentMade == 1 ${|} StrCpy $ParentMade 1 ${|}
  SetOutPath "$INSTDIR"
  !insertmacro FenxInstallFiles
  SetOutPath "$INSTDIR"
  File "/oname=fenxview.ico" "${ICON}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcut's working folder is $OUTDIR: Documents, where the open-file dialog then starts.
  SetOutPath "$DOCUMENTS"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\fenxview.exe" "" "$INSTDIR\fenxview.ico" 0 SW_SHOWNORMAL "" \
                 "View the level files of the game FENX TOLMAR"
  SetOutPath "$INSTDIR"

  WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "${PROGID_NAME}"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\fenxview.ico"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\fenxview.exe" "%1"'
  !insertmacro Associate FT1
  !insertmacro Associate FT2
  !insertmacro Associate FT3
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\fenxview.ico"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "ParentMade" $ParentMade
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "TiledExtension" 0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "OnPath" 0
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Tiled extension" SecTiled
  StrCpy $TiledFoldersMade 0
  ${IfNot} ${FileExists} "${TILED_FOLDER}\*.*"
    StrCpy $TiledFoldersMade 2
  ${ElseIfNot} ${FileExists} "${TILED_EXTENSIONS}\*.*"
    StrCpy $TiledFoldersMade 1
  ${EndIf}
  SetOutPath "${TILED_EXTENSIONS}"
  File "${PACKAGE}/tiled/fenx-level.js"
  SetOutPath "$INSTDIR"
  Call WriteTiledSetting
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "TiledExtension" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "TiledFoldersMade" $TiledFoldersMade
SectionEnd

Section /o "fenxtool on PATH" SecPath
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "OnPath" 1
  Call AddToUserPath
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "The viewer, fenxtool, the demo level, the manuals, a Start menu entry, and the viewer for .FT1, .FT2 and .FT3 files (the next page tells more)."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecTiled} "Tiled opens and saves levels: fenx-level.js in Tiled's extensions folder, and fenx-level.txt saying where fenxtool.exe is."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecPath} "Type fenxtool in a command prompt in any folder, without its full path."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  !insertmacro ChoiceFromPreviousVersion "TiledExtension" ${SecTiled}
  !insertmacro ChoiceFromPreviousVersion "OnPath" ${SecPath}
  !insertmacro ChoiceFromCommandLine "TILED" ${SecTiled}
  !insertmacro ChoiceFromCommandLine "PATH" ${SecPath}
FunctionEnd

; --- the uninstaller ---------------------------------------------------------------------------------

Section "Uninstall"
  ReadRegDWORD $R0 HKCU "${UNINSTALL_KEY}" "TiledExtension"
  ReadRegDWORD $R1 HKCU "${UNINSTALL_KEY}" "TiledFoldersMade"
  ReadRegDWORD $R2 HKCU "${UNINSTALL_KEY}" "AddedToPath"
  ReadRegDWORD $R3 HKCU "${UNINSTALL_KEY}" "ParentMade"

  !insertmacro FenxRemoveFiles
  Delete "$INSTDIR\fenxview.ico"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"  ; not when the user keeps files of their own there
  ${If} $R3 == 1
    ${GetParent} $INSTDIR $0
    RMDir $0
  ${EndIf}
  Delete "${SHORTCUT}"

  !insertmacro Dissociate FT1
  !insertmacro Dissociate FT2
  !insertmacro Dissociate FT3
  DeleteRegKey HKCU "${CLASSES}\${PROGID}"
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'

  ${If} $R0 == 1
    Delete "${TILED_EXTENSION}"
    Call un.TiledSettingIsOurs
    ${If} $0 == 1
      Delete "${TILED_SETTING}"
    ${Else}
      DetailPrint "${TILED_SETTING} names another fenxtool: kept"
    ${EndIf}
    ${If} $R1 >= 1
      RMDir "${TILED_EXTENSIONS}"
    ${EndIf}
    ${If} $R1 == 2
      RMDir "${TILED_FOLDER}"
    ${EndIf}
  ${EndIf}
  ${If} $R2 == 1
    Call un.RemoveFromUserPath
  ${EndIf}
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
