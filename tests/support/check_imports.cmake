# On Windows: fails unless every DLL that the given PE file imports is a
# system DLL, as check_imports.sh does under Wine, with the toolchain's own
# dumper (objdump, or Visual C++'s linker in its dumpbin form):
#
#     cmake -DDUMPER=<objdump or link.exe> -DFILE=<PE file> -P check_imports.cmake
#
# The list of system DLLs is check_imports.sh's.
set(allowed "^(kernel32|user32|advapi32|ole32|oleaut32|msvcrt|ntdll|rpcrt4|shell32|shlwapi|api-ms-win-[a-z0-9-]+)\\.dll$")

get_filename_component(dumper_name "${DUMPER}" NAME_WE)
string(TOLOWER "${dumper_name}" dumper_name)
if(dumper_name STREQUAL "link")
    execute_process(COMMAND "${DUMPER}" /dump /nologo /dependents "${FILE}" OUTPUT_VARIABLE dump RESULT_VARIABLE status)
else()
    execute_process(COMMAND "${DUMPER}" -p "${FILE}" OUTPUT_VARIABLE dump RESULT_VARIABLE status)
endif()
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${DUMPER} could not read ${FILE}")
endif()

# objdump: "DLL Name: X.dll" lines; dumpbin: the names indented below
# "Image has the following [delay load ]dependencies:".
string(REPLACE "\r" "" dump "${dump}")
string(REPLACE "\n" ";" lines "${dump}")
set(imports)
set(in_list FALSE)
foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*DLL Name: (.+)$")
        list(APPEND imports "${CMAKE_MATCH_1}")
    elseif(line MATCHES "dependencies:$")
        set(in_list TRUE)
    elseif(in_list AND line MATCHES "^ +([^ ]+\\.[dD][lL][lL])$")
        list(APPEND imports "${CMAKE_MATCH_1}")
    elseif(in_list AND line MATCHES "^ *Summary")
        set(in_list FALSE)
    endif()
endforeach()
if(NOT imports)
    message(FATAL_ERROR "no imports found in ${FILE}")
endif()

set(foreign 0)
foreach(dll IN LISTS imports)
    string(TOLOWER "${dll}" lower)
    if(lower MATCHES "${allowed}")
        message("system: ${dll}")
    else()
        message("NOT A SYSTEM DLL: ${dll}")
        math(EXPR foreign "${foreign} + 1")
    endif()
endforeach()
if(foreign GREATER 0)
    message(FATAL_ERROR "${FILE} imports ${foreign} DLL(s) that Windows does not have")
endif()
