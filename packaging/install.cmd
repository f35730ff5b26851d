@echo off
rem Registers Brindlemoss.dll for the hosts of each architecture: on 64-bit
rem Windows x64\ with the 64-bit regsvr32 and x86\ with the 32-bit one, on
rem 32-bit Windows x86\ alone. Run it again at will: registering twice
rem leaves what registering once does. Remove with uninstall.cmd.
setlocal EnableExtensions

rem The DLLs are found beside this script, whatever the current folder.
set "here=%~dp0"

rem Registration writes below HKEY_LOCAL_MACHINE, which needs an elevated
rem prompt; without one, regsvr32 would fail part way with access denied.
rem BRINDLEMOSS_ELEVATION_CHECK replaces the check (the tests stage a
rem refusal with it); it grants nothing, since regsvr32 still needs the rights.
if not defined BRINDLEMOSS_ELEVATION_CHECK set "BRINDLEMOSS_ELEVATION_CHECK=%SystemRoot%\System32\net.exe session"
%BRINDLEMOSS_ELEVATION_CHECK% >nul 2>&1
if errorlevel 1 (
    echo install.cmd: this needs an elevated command prompt. 1>&2
    echo Right-click "Command Prompt", choose "Run as administrator", then run: 1>&2
    echo     "%~f0" 1>&2
    exit /b 5
)

rem A 32-bit prompt on 64-bit Windows sees SysWOW64 as System32; Sysnative
rem is its way to the 64-bit programs.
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
if defined system64 call :register x64 "%system64%\regsvr32.exe"
call :register x86 "%system32%\regsvr32.exe"
if %failed% neq 0 (
    echo install.cmd: registration failed; see the codes above. 1>&2
    exit /b 1
)
echo install.cmd: Brindlemoss is registered.
exit /b 0

:register
set "dll=%here%%1\Brindlemoss.dll"
if not exist "%dll%" (
    echo %1: FAILED, "%dll%" is missing 1>&2
    set failed=1
    exit /b 0
)
"%~2" /s "%dll%"
set code=%errorlevel%
if %code% equ 0 (
    echo %1: registered "%dll%" with %~2 ^(code 0^)
) else (
    echo %1: FAILED to register "%dll%" with %~2 ^(code %code%^) 1>&2
    set failed=1
)
exit /b 0
