; The zunEDI installer: the portable folder into Program Files, a Start-menu
; entry with the program's icon, the scheduled-export task's definition
; beside the programs, and an uninstaller listed in Add/Remove Programs.
; makensis -DVERSAO=x.y.z -DPASTA=<portable folder> -DSAIDA=<installer> zunedi.nsi
; Silent: zunedi-setup-VERSION.exe /S [/D=folder]

Unicode true
; A 64-bit installer for a 64-bit program (and for a Wine without 32-bit support).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!ifndef VERSAO
  !error "VERSAO is required"
!endif
!ifndef PASTA
  !error "PASTA is required"
!endif
!ifndef SAIDA
  !define SAIDA "zunedi-setup-${VERSAO}.exe"
!endif

!define CHAVE "Software\Microsoft\Windows\CurrentVersion\Uninstall\zunEDI"

Name "zunEDI ${VERSAO}"
OutFile "${SAIDA}"
InstallDir "$PROGRAMFILES64\Talvor\zunEDI"
InstallDirRegKey HKLM "${CHAVE}" "InstallLocation"
Icon "${PASTA}\zunedi.ico"
UninstallIcon "${PASTA}\zunedi.ico"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "zunEDI"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${PASTA}\*.*"
  WriteUninstaller "$INSTDIR\desinstalar.exe"
  CreateDirectory "$SMPROGRAMS\zunEDI"
  CreateShortcut "$SMPROGRAMS\zunEDI\zunEDI.lnk" "$INSTDIR\zunedi.exe" "" "$INSTDIR\zunedi.ico"
  WriteRegStr HKLM "${CHAVE}" "DisplayName" "zunEDI"
  WriteRegStr HKLM "${CHAVE}" "DisplayVersion" "${VERSAO}"
  WriteRegStr HKLM "${CHAVE}" "Publisher" "Talvor"
  WriteRegStr HKLM "${CHAVE}" "DisplayIcon" "$INSTDIR\zunedi.ico"
  WriteRegStr HKLM "${CHAVE}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${CHAVE}" "UninstallString" '"$INSTDIR\desinstalar.exe"'
  WriteRegStr HKLM "${CHAVE}" "QuietUninstallString" '"$INSTDIR\desinstalar.exe" /S'
  WriteRegDWORD HKLM "${CHAVE}" "NoModify" 1
  WriteRegDWORD HKLM "${CHAVE}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\zunEDI\zunEDI.lnk"
  RMDir "$SMPROGRAMS\zunEDI"
  ; The program's files only: configurations and exported files live elsewhere.
  RMDir /r "$INSTDIR"
  DeleteRegKey HKLM "${CHAVE}"
SectionEnd
