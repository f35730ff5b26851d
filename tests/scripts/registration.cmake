# On Windows: registers or unregisters the built DLL with the system's
# regsvr32 and checks the classes root through reg query, in the registry
# view of the DLL's architecture, as registration.sh does under Wine:
#
#     cmake -DACTION=register|unregister -DDLL=<dll> -DCLSID=<class id> -DLIBID=<library id>
#           -DPLATFORM=win64|win32 -DARCHITECTURE=x64|x86 -P registration.cmake
#
# Writing the machine's classes root needs an elevated prompt.
file(TO_NATIVE_PATH "${DLL}" dll)
set(system "$ENV{SystemRoot}/System32")
if(ARCHITECTURE STREQUAL "x64")
    set(view /reg:64)
else()
    set(view /reg:32)
endif()
set(failures 0)

# The value of a key's default entry, as reg query prints it; empty when
# the key is not there.
function(default_value key out_var)
    execute_process(COMMAND "${system}/reg.exe" query "${key}" /ve ${view}
        OUTPUT_VARIABLE output ERROR_QUIET RESULT_VARIABLE status)
    set(value "")
    # The entry's name, "(Default)", is in the system's language.
    if(status EQUAL 0 AND output MATCHES "REG_SZ +([^\r\n]*)")
        set(value "${CMAKE_MATCH_1}")
    endif()
    set(${out_var} "${value}" PARENT_SCOPE)
endfunction()

macro(fail what)
    message("FAILED: ${what}")
    math(EXPR failures "${failures} + 1")
endmacro()

if(ACTION STREQUAL "register")
    execute_process(COMMAND "${system}/regsvr32.exe" /s "${dll}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        fail("regsvr32 /s ${dll} exited with ${status} (registering needs an elevated prompt)")
    endif()
    foreach(prog_id Brindlemoss.BinaryFile Brindlemoss.BinaryFile.1)
        default_value("HKCR\\${prog_id}\\CLSID" value)
        message("HKCR\\${prog_id}\\CLSID = ${value}")
        if(NOT value STREQUAL CLSID)
            fail("HKCR\\${prog_id}\\CLSID is not ${CLSID}")
        endif()
    endforeach()
    string(TOLOWER "${dll}" expected)
    foreach(key "HKCR\\CLSID\\${CLSID}\\InprocServer32" "HKCR\\TypeLib\\${LIBID}\\1.0\\0\\${PLATFORM}")
        default_value("${key}" value)
        message("${key} = ${value}")
        # File names compare without regard to case on Windows.
        string(TOLOWER "${value}" value)
        if(NOT value STREQUAL expected)
            fail("${key} is not ${dll}")
        endif()
    endforeach()
elseif(ACTION STREQUAL "unregister")
    execute_process(COMMAND "${system}/regsvr32.exe" /u /s "${dll}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        fail("regsvr32 /u /s ${dll} exited with ${status}")
    endif()
    # Not the type library: tests elsewhere register it on their own.
    foreach(key "HKCR\\Brindlemoss.BinaryFile" "HKCR\\Brindlemoss.BinaryFile.1" "HKCR\\CLSID\\${CLSID}")
        execute_process(COMMAND "${system}/reg.exe" query "${key}" ${view}
            OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
        if(status EQUAL 0)
            fail("${key} is still there")
        else()
            message("${key} is gone")
        endif()
    endforeach()
else()
    fail("unknown action ${ACTION}")
endif()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} check(s) failed")
endif()
