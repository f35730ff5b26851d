@echo off
rem Registers Brindlemoss.dll for the hosts of each architecture: on 64-bit
rem Windows x64\ with the 64-bit regsvr32 and x86\ with the 32-bit one, on
rem 32-bit Windows x86\ alone. Run it again at will: registering twice
rem leaves what registering once does. Remove with uninstall.cmd.
rem
rem A run that fails takes back the registration it made, so that the
rem machine is left as it was: no architecture stays registered alone.
rem Double-clicked, it offers to restart itself elevated when it has to, and
rem keeps its window open until a key is pressed; from a prompt or from
rem another program it asks nothing and never waits.
rem
rem Exit codes: 0 registered, 5 not elevated (nothing done), 1 failed.
rem
rem Delayed expansion stays off: it would eat the ! of a folder's name.
setlocal EnableExtensions DisableDelayedExpansion

rem The DLLs are found beside this script, whatever the current folder.
set "here=%~dp0"
set "self=%~f0"
rem The class of Brindlemoss.dll (include\Brindlemoss.h, CLSID_BinaryFile).
set "clsid={93518408-16BA-4D25-A15C-3C717480753C}"

rem Whether it was double-clicked: then it may ask, and it waits before its
rem window closes. BRINDLEMOSS_DOUBLE_CLICK=1 or 0 says so instead (for
rem tests, and for a program whose way of starting it looks like Explorer's).
rem /elevated is the argument of its own elevated restart, in a new window.
set "restarted="
if /i "%~1"=="/elevated" set "restarted=1"
set "double_click=0"
if defined BRINDLEMOSS_DOUBLE_CLICK goto mode_given
if defined restarted (set "double_click=1") else call :started_by_explorer
goto mode_known
:mode_given
set "double_click=%BRINDLEMOSS_DOUBLE_CLICK%"
:mode_known

rem Registration writes below HKEY_LOCAL_MACHINE, which needs an elevated
rem prompt; without one, regsvr32 would fail part way with access denied.
rem BRINDLEMOSS_ELEVATION_CHECK replaces the check (the tests stage a
rem refusal with it); it grants nothing, since regsvr32 still needs the rights.
if not defined BRINDLEMOSS_ELEVATION_CHECK set "BRINDLEMOSS_ELEVATION_CHECK=%SystemRoot%\System32\net.exe session"
%BRINDLEMOSS_ELEVATION_CHECK% >nul 2>&1
if not errorlevel 1 goto elevated
set "code=5"
>&2 echo install.cmd: this needs an elevated command prompt.
>&2 echo Right-click "Command Prompt", choose "Run as administrator", then run:
>&2 echo     "%self%"
call :offer_restart
goto finish

:elevated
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

set "code=1"
if not defined system64 goto register_x86
set "system=%system64%"
call :register x64
if errorlevel 1 goto x64_failed
:register_x86
set "system=%system32%"
call :register x86
if errorlevel 1 goto failed
set "code=0"
echo install.cmd: Brindlemoss is registered.
goto finish

:x64_failed
echo x86: not tried
set "undo_failed="
goto said_what_stays

rem x86 failed. Each view's registration is whole or absent: the x64 one
rem that this run added goes again; one that was there before the run stays.
:failed
set "undo_failed="
if not defined system64 goto said_what_stays
if defined new_x64 goto undo_x64
echo x64: was registered before this run, left registered
goto said_what_stays
:undo_x64
"%system64%\regsvr32.exe" /u /s "%here%x64\Brindlemoss.dll"
set "rc=%errorlevel%"
if "%rc%"=="0" (echo x64: registration undone) else (
    >&2 echo x64: FAILED to undo its registration with %system64%\regsvr32.exe ^(code %rc%^)
    set "undo_failed=1"
)
:said_what_stays
if defined undo_failed (
    >&2 echo install.cmd: registration failed, and undoing it too; run uninstall.cmd.
) else >&2 echo install.cmd: registration failed; see the codes above. What this run added is undone.
goto finish

rem :register <x64|x86>, with the folder of that architecture's regsvr32
rem and reg in %system%. Sets was_<arch> when the class was registered in
rem that view before, new_<arch> when this run registered it; fails with
rem errorlevel 1, after removing what a registration stopped part way may
rem have written.
:register
set "dll=%here%%1\Brindlemoss.dll"
set "was_%1="
set "new_%1="
"%system%\reg.exe" query "HKCR\CLSID\%clsid%\InprocServer32" >nul 2>&1
if not errorlevel 1 set "was_%1=1"
if exist "%dll%" goto register_found
>&2 echo %1: FAILED, "%dll%" is missing
exit /b 1
:register_found
"%system%\regsvr32.exe" /s "%dll%"
set "rc=%errorlevel%"
if not "%rc%"=="0" goto register_failed
echo %1: registered "%dll%" with %system%\regsvr32.exe ^(code 0^)
if not defined was_%1 set "new_%1=1"
exit /b 0
:register_failed
>&2 echo %1: FAILED to register "%dll%" with %system%\regsvr32.exe ^(code %rc%^)
if not defined was_%1 "%system%\regsvr32.exe" /u /s "%dll%" >nul 2>&1
exit /b 1

rem Explorer starts a double-clicked script as cmd.exe /c ""<its path>" "
rem in a console of its own. A prompt's cmd has no /c, and a program seldom
rem names the script by its full path and nothing else. The line is taken
rem without its quotes, so that cmd parses none of the path's & ^ ( ).
:started_by_explorer
set "line=%CMDCMDLINE:"=%"
rem Where CMDCMDLINE is not known, that leaves "=; this strips its quote.
set "line=%line:"=%"
set "line=%line:*/c =%"
:trim_line
if not defined line exit /b 0
if "%line:~-1%"==" " (set "line=%line:~0,-1%" & goto trim_line)
if /i "%line%"=="%self%" set "double_click=1"
exit /b 0

rem Double-clicked, and not already the restart, it asks whether to start
rem itself again, elevated, in a new window (Windows asks for consent).
rem BRINDLEMOSS_ELEVATE replaces the command that does it (the tests see
rem with it what would be started); it is given the script's full path,
rem quoted, and /elevated.
:offer_restart
if not "%double_click%"=="1" exit /b 0
if not defined restarted goto not_restarted
>&2 echo install.cmd: it was restarted to be elevated, and is not.
exit /b 0
:not_restarted
rem Restarting goes through Windows Script Host.
if not defined BRINDLEMOSS_ELEVATE if not exist "%SystemRoot%\System32\cscript.exe" exit /b 0
set "answer=n"
set /p "answer=Restart install.cmd elevated now? [Y/N] "
set "answer=%answer:"=%"
if not defined answer set "answer=n"
set "answer=%answer:~0,1%"
if /i "%answer%"=="y" goto restart
echo install.cmd: not restarted; nothing was registered.
exit /b 0
:restart
if defined BRINDLEMOSS_ELEVATE goto restart_given
set "script=%TEMP%\Brindlemoss-elevate-%RANDOM%.vbs"
>"%script%" echo ' Runs args(0) /c ""args(1)" args(2) ...", elevated, in a new window.
>>"%script%" echo Set args = WScript.Arguments
>>"%script%" echo parameters = "/c """"" + args(1) + """"
>>"%script%" echo For i = 2 To args.Count - 1
>>"%script%" echo     parameters = parameters + " " + args(i)
>>"%script%" echo Next
>>"%script%" echo parameters = parameters + """"
>>"%script%" echo CreateObject("Shell.Application").ShellExecute args(0), parameters, "", "runas", 1
"%SystemRoot%\System32\cscript.exe" //nologo "%script%" "%ComSpec%" "%self%" /elevated
set "rc=%errorlevel%"
del "%script%" >nul 2>&1
goto restart_started
:restart_given
%BRINDLEMOSS_ELEVATE% "%self%" /elevated
set "rc=%errorlevel%"
:restart_started
if "%rc%"=="0" goto restart_done
>&2 echo install.cmd: could not restart it elevated ^(code %rc%^); nothing was registered.
exit /b 0
:restart_done
echo install.cmd: started again in a new window, elevated once you allow it; nothing was registered in this one.
exit /b 0

rem Double-clicked, the window stays until a key is pressed, so that its
rem messages can be read.
:finish
if "%double_click%"=="1" pause
exit /b %code%
