@echo off
rem Removes the registration that install.cmd made: x86\ with the 32-bit
rem regsvr32, then on 64-bit Windows x64\ with the 64-bit one. Running it
rem again, or before install.cmd, leaves nothing registered and succeeds.
rem
rem A run that fails registers again what it removed, so that the machine is
rem left as it was: no architecture stays registered alone. Double-clicked,
rem it offers to restart itself elevated when it has to, and keeps its window
rem open until a key is pressed; from a prompt or from another program it
rem asks nothing and never waits (install.cmd explains how it tells).
rem
rem Exit codes: 0 nothing left registered, 5 not elevated (nothing done),
rem 1 failed.
rem
rem Delayed expansion stays off: it would eat the ! of a folder's name.
setlocal EnableExtensions DisableDelayedExpansion

set "here=%~dp0"
set "self=%~f0"
rem The class of Brindlemoss.dll (include\Brindlemoss.h, CLSID_BinaryFile).
set "clsid={93518408-16BA-4D25-A15C-3C717480753C}"

rem As install.cmd: BRINDLEMOSS_DOUBLE_CLICK, /elevated.
set "restarted="
if /i "%~1"=="/elevated" set "restarted=1"
set "double_click=0"
if defined BRINDLEMOSS_DOUBLE_CLICK goto mode_given
if defined restarted (set "double_click=1") else call :started_by_explorer
goto mode_known
:mode_given
set "double_click=%BRINDLEMOSS_DOUBLE_CLICK%"
:mode_known

rem Unregistering deletes keys below HKEY_LOCAL_MACHINE: an elevated prompt
rem is needed, as for install.cmd (which explains BRINDLEMOSS_ELEVATION_CHECK).
if not defined BRINDLEMOSS_ELEVATION_CHECK set "BRINDLEMOSS_ELEVATION_CHECK=%SystemRoot%\System32\net.exe session"
%BRINDLEMOSS_ELEVATION_CHECK% >nul 2>&1
if not errorlevel 1 goto elevated
set "code=5"
>&2 echo uninstall.cmd: this needs an elevated command prompt.
>&2 echo Right-click "Command Prompt", choose "Run as administrator", then run:
>&2 echo     "%self%"
call :offer_restart
goto finish

:elevated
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
set "system=%system32%"
call :unregister x86
if errorlevel 1 goto x86_failed
if not defined system64 goto unregistered
set "system=%system64%"
call :unregister x64
if errorlevel 1 goto failed
:unregistered
set "code=0"
echo uninstall.cmd: Brindlemoss is no longer registered.
goto finish

:x86_failed
if defined system64 echo x64: not tried
set "redo_failed="
goto said_what_stays

rem x64 failed. Each view's registration is whole or absent: the x86 one
rem that this run removed is registered again.
:failed
set "redo_failed="
if not defined removed_x86 goto said_what_stays
"%system32%\regsvr32.exe" /s "%here%x86\Brindlemoss.dll"
set "rc=%errorlevel%"
if "%rc%"=="0" (echo x86: registered again, as before this run) else (
    >&2 echo x86: FAILED to register again with %system32%\regsvr32.exe ^(code %rc%^)
    set "redo_failed=1"
)
:said_what_stays
if defined redo_failed (
    >&2 echo uninstall.cmd: removing the registration failed, and restoring it too; run install.cmd.
) else >&2 echo uninstall.cmd: removing the registration failed; see the codes above. What this run removed is registered again.
goto finish

rem :unregister <x64|x86>, with the folder of that architecture's regsvr32
rem and reg in %system%. Sets removed_<arch> when this run removed it; fails
rem with errorlevel 1, after registering again what an unregistration
rem stopped part way may have removed.
:unregister
set "dll=%here%%1\Brindlemoss.dll"
set "removed_%1="
rem regsvr32 /u fails when the class is already gone (a second run, or one
rem before install.cmd), so this view's class key is looked at first, with
rem the reg.exe beside that regsvr32, which sees the same view.
"%system%\reg.exe" query "HKCR\CLSID\%clsid%\InprocServer32" >nul 2>&1
if not errorlevel 1 goto unregister_registered
echo %1: not registered, nothing to do
exit /b 0
:unregister_registered
if exist "%dll%" goto unregister_found
>&2 echo %1: FAILED, "%dll%" is missing
exit /b 1
:unregister_found
"%system%\regsvr32.exe" /u /s "%dll%"
set "rc=%errorlevel%"
if not "%rc%"=="0" goto unregister_failed
echo %1: unregistered "%dll%" with %system%\regsvr32.exe ^(code 0^)
set "removed_%1=1"
exit /b 0
:unregister_failed
>&2 echo %1: FAILED to unregister "%dll%" with %system%\regsvr32.exe ^(code %rc%^)
"%system%\regsvr32.exe" /s "%dll%" >nul 2>&1
exit /b 1

rem As install.cmd's: whether Explorer started it.
:started_by_explorer
set "line=%CMDCMDLINE:"=%"
set "line=%line:"=%"
set "line=%line:*/c =%"
:trim_line
if not defined line exit /b 0
if "%line:~-1%"==" " (set "line=%line:~0,-1%" & goto trim_line)
if /i "%line%"=="%self%" set "double_click=1"
exit /b 0

rem As install.cmd's, BRINDLEMOSS_ELEVATE too.
:offer_restart
if not "%double_click%"=="1" exit /b 0
if not defined restarted goto not_restarted
>&2 echo uninstall.cmd: it was restarted to be elevated, and is not.
exit /b 0
:not_restarted
if not defined BRINDLEMOSS_ELEVATE if not exist "%SystemRoot%\System32\cscript.exe" exit /b 0
set "answer=n"
set /p "answer=Restart uninstall.cmd elevated now? [Y/N] "
set "answer=%answer:"=%"
if not defined answer set "answer=n"
set "answer=%answer:~0,1%"
if /i "%answer%"=="y" goto restart
echo uninstall.cmd: not restarted; nothing was unregistered.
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
>&2 echo uninstall.cmd: could not restart it elevated ^(code %rc%^); nothing was unregistered.
exit /b 0
:restart_done
echo uninstall.cmd: started again in a new window, elevated once you allow it; nothing was unregistered in this one.
exit /b 0

:finish
if "%double_click%"=="1" pause
exit /b %code%
