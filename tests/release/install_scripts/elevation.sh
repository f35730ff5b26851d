# Sourced by test-install-scripts.sh: refused elevation, each script says
# how to get it and, double-clicked, offers to restart itself elevated.

# Refused (the check staged to fail), each script says how to get
# elevation; double-clicked it asks whether to restart elevated, through a
# command that BRINDLEMOSS_ELEVATE stands in for here, which shows what it
# was given. The answers come from standard input.
printf 'y\r\n' >"$work/answer-yes"
printf 'n\r\n' >"$work/answer-no"
: >"$work/answer-none"
# refused_and_offered <script> <BRINDLEMOSS_DOUBLE_CLICK> <argument> <answer> <asks> <restarts> <waits>
refused_and_offered() {
    if [ "$1" = install ]; then untouched=registration_empty; else untouched=registered; fi
    if [ -n "$2" ]; then
        BRINDLEMOSS_DOUBLE_CLICK=$2 BRINDLEMOSS_ELEVATION_CHECK="cmd /c exit 2" BRINDLEMOSS_ELEVATE="cmd /c echo restart:" \
            run_script "$1" "$work/answer-$4" $3
    else
        BRINDLEMOSS_ELEVATION_CHECK="cmd /c exit 2" BRINDLEMOSS_ELEVATE="cmd /c echo restart:" \
            run_script "$1" "$work/answer-$4" $3
    fi
    _found=$( { has "Restart $1.cmd elevated now?" && echo yes || echo no
                has "restart:" && echo yes || echo no
                has "Press any key" && echo yes || echo no; } | tr '\n' ' ')
    [ $status -eq 5 ] && has "Run as administrator" && has_line "    \"$special\\$1.cmd\"" &&
        equals "$_found" "$5 $6 $7 " &&
        { [ "$6" = no ] || has_line "restart: \"$special\\$1.cmd\" /elevated"; } &&
        { [ -z "$3" ] || has "$1.cmd: it was restarted to be elevated, and is not."; } &&
        $untouched
}
for script in install uninstall; do
    if [ $script = uninstall ]; then script_succeeds install >/dev/null; fi
    while IFS='|' read -r what mode argument answer asks restarts waits; do
        check "refused, $script.cmd $what" \
            refused_and_offered $script "$mode" "$argument" "$answer" "$asks" "$restarts" "$waits"
    done <<EOF
from a prompt asks nothing, with a yes waiting|0||yes|no|no|no
double-clicked asks; no: not restarted|1||no|yes|no|yes
double-clicked asks; no answer: not restarted|1||none|yes|no|yes
double-clicked asks; yes: restarts itself elevated with its path|1||yes|yes|yes|yes
as the restart itself asks no more||/elevated|yes|no|no|yes
EOF
done
script_succeeds uninstall >/dev/null

# The restart itself, as far as Wine goes: it does not elevate, and runs
# the restart in the same prefix and environment. A check that refuses only
# its first run (elevation given in the restarted window) lets the restart
# do the work, which shows that the command line reached cmd whole.
mkdir -p "$BRINDLEMOSS_WINEPREFIX/drive_c/elevation"
printf '@if exist "%%~dp0granted" exit /b 0\r\n@echo.>"%%~dp0granted"\r\n@exit /b 1\r\n' \
    >"$BRINDLEMOSS_WINEPREFIX/drive_c/elevation/first-refused.cmd"
restarted_does() { # restarted_does <install|uninstall> <command that is true once the restart is done...>
    _script=$1
    shift
    rm -f "$BRINDLEMOSS_WINEPREFIX/drive_c/elevation/granted"
    BRINDLEMOSS_DOUBLE_CLICK=1 BRINDLEMOSS_ELEVATION_CHECK="cmd /c C:\\elevation\\first-refused.cmd" \
        run_script "$_script" "$work/answer-yes"
    [ $status -eq 5 ] && has "$_script.cmd: started again in a new window" && { within 60 "$@" >/dev/null || "$@"; }
}
check "double-clicked and refused, install.cmd's restart registers from that folder" \
    restarted_does install registered_from_special
check "double-clicked and refused, uninstall.cmd's restart removes every key" \
    restarted_does uninstall registration_empty
