# On Windows: runs a script of checks through the system's script host of
# the DLL's architecture, in a fresh scratch folder, as run_script.sh does
# under Wine:
#
#     cmake -DSCRIPT=<script> -DSCRATCH=<scratch folder> -DARCHITECTURE=x64|x86 -P run_script.cmake
#
# Passes only if the host exits with 0 and the script printed its summary
# with no failed check: a missing summary means the script stopped early.
file(TO_NATIVE_PATH "${SCRIPT}" script)
file(TO_NATIVE_PATH "${SCRATCH}" scratch)

# The scripts' expected bytes are those of the ANSI code page 1252, which
# Windows takes from the system's locale and a test cannot set.
cmake_host_system_information(RESULT code_page QUERY WINDOWS_REGISTRY
    "HKLM/SYSTEM/CurrentControlSet/Control/Nls/CodePage" VALUE ACP)
if(NOT code_page STREQUAL "1252")
    message("skipped: the system's ANSI code page is ${code_page}; the script expects 1252")
    return()
endif()

# A 32-bit DLL is served to SysWOW64's host; a 32-bit Windows has System32 alone.
set(host "$ENV{SystemRoot}/System32/cscript.exe")
if(ARCHITECTURE STREQUAL "x86" AND EXISTS "$ENV{SystemRoot}/SysWOW64/cscript.exe")
    set(host "$ENV{SystemRoot}/SysWOW64/cscript.exe")
endif()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${host}" //nologo "${script}" "${scratch}" OUTPUT_VARIABLE output RESULT_VARIABLE status)
message("${output}")

if(NOT status EQUAL 0)
    message(FATAL_ERROR "the script host exited with ${status}")
endif()
if(NOT output MATCHES "(^|\n)# ([0-9]+) passed, ([0-9]+) failed\r?(\n|$)")
    message(FATAL_ERROR "the script stopped before its summary")
endif()
set(passed ${CMAKE_MATCH_2})
set(failed ${CMAKE_MATCH_3})
if(output MATCHES "(^|\n)not ok")
    message(FATAL_ERROR "a check failed")
endif()
if(passed EQUAL 0)
    message(FATAL_ERROR "the script checked nothing")
endif()
if(NOT failed EQUAL 0)
    message(FATAL_ERROR "${failed} check(s) failed")
endif()
