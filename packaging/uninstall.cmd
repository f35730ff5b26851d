@echo off
rem Removes the registration that install.cmd made: x86\ with the 32-bit
rem regsvr32, then on 64-bit Windows x64\ with the 64-bit one. Running it
rem again, or before install.cmd, leaves nothing registered and succeeds.
setlocal EnableExtensions

set "here=%~dp0"
rem The class of Brindlemoss.dll (include\Brindlemoss.h, CLSID_BinaryFile).
set "clsid={93518408-16BA-4D25-A15C-3C717480753C}"

rem Unregistering deletes keys below HKEY_LOCAL_MACHINE: an elevated prompt
rem is needed, as for install.cmd (which explains BRINDLEMOSS_ELEVATION_CHECK).
if not defined BRINDLEMOSS_ELEVATION_CHECK set "BRINDLEMOSS_ELEVATION_CHECK=%SystemRoot%\System32\net.exe session"
%BRINDLEMOSS_ELEVATION_CHECK% >nul 2>&1
if errorlevel 1 (
    echo uninstall.cmd: this needs an elevated command prompt. 1>&2
    echo Right-click "Command Prompt", choose "Run as administrator", then run: 1>&2
    echo     "%~f0" 1>&2
    exit /b 5
)

set "system64="
set "system32=%SystemRoot%\System32"
if exist "%SystemRoot%\Sysnative\regsvr32.exe" (
    set "system64=%SystemRoot%\Sysnative"
    set "system32=%SystemRoot%\SysWOW64"
) else if exist "%SystemRoot%\SysWOW64\regsvr32.exe" (
    set "system64=%SystemRoot%\System32"
    set "system32=%SystemRoot%\SysWOW64"
)

set failed=0
call :unregister x86 "%system32%\regsvr32.exe"
if defined system64 call :unregister x64 "%system64%\regsvr32.exe"
if %failed% neq 0 (
    echo uninstall.cmd: removing the registration failed; see the codes above. 1>&2
    exit /b 1
)
echo uninstall.cmd: Brindlemoss is no longer registered.
exit /b 0

:unregister
set "dll=%here%%1\Brindlemoss.dll"
if not exist "%dll%" (
    echo %1: FAILED, "%dll%" is missing 1>&2
    set failed=1
    exit /b 0
)
rem regsvr32 /u fails when the class is already gone (a second run, or one
rem before install.cmd), so this view's class key is looked at first, with
rem the reg.exe beside that regsvr32, which sees the same view.
"%~dp2reg.exe" query "HKCR\CLSID\%clsid%\InprocServer32" >nul 2>&1
if errorlevel 1 (
    echo %1: not registered, nothing to do
    exit /b 0
)
"%~2" /u /s "%dll%"
set code=%errorlevel%
if %code% equ 0 (
    echo %1: unregistered "%dll%" with %~2 ^(code 0^)
) else (
    echo %1: FAILED to unregister "%dll%" with %~2 ^(code %code%^) 1>&2
    set failed=1
)
exit /b 0
