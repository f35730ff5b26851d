# Self-registration: the registrar that runs the registry scripts, and the
# two scripts, written from their templates with the identifiers of
# include/Brindlemoss.h and carried by the DLL as REGISTRY 101 and 102.

add_library(brindlemoss_registrar STATIC
    ${PROJECT_SOURCE_DIR}/server/registrar.cpp
    ${PROJECT_SOURCE_DIR}/server/registry_script_executor.cpp
    ${PROJECT_SOURCE_DIR}/server/registry_script_parser.cpp
    ${PROJECT_SOURCE_DIR}/server/registry_script_tokens.cpp
    ${PROJECT_SOURCE_DIR}/server/replacement_variables.cpp
)
# file/ for the header-only catch at the registrar's boundary; nothing of the
# object's own library, which is the registrar's user.
target_include_directories(brindlemoss_registrar
    PUBLIC ${PROJECT_SOURCE_DIR}/server
    PRIVATE ${PROJECT_SOURCE_DIR}/file)
target_link_libraries(brindlemoss_registrar PUBLIC advapi32)
target_link_libraries(Brindlemoss PRIVATE brindlemoss_registrar)

set(BRINDLEMOSS_IDENTIFIERS_HEADER ${PROJECT_SOURCE_DIR}/include/Brindlemoss.h)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BRINDLEMOSS_IDENTIFIERS_HEADER})

# Sets out_var to the registry form, {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
# in upper case, of the GUID that the header defines as
# BRINDLEMOSS_GUID_<name>: eleven hexadecimal parts, separated by commas.
function(brindlemoss_registry_form_of_guid name out_var)
    file(STRINGS ${BRINDLEMOSS_IDENTIFIERS_HEADER} definition REGEX "^#define BRINDLEMOSS_GUID_${name} ")
    list(LENGTH definition count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "Brindlemoss.h: expected one line defining BRINDLEMOSS_GUID_${name}, found ${count}")
    endif()
    string(REGEX REPLACE "^#define BRINDLEMOSS_GUID_${name} +" "" parts "${definition}")
    string(REPLACE "," ";" parts "${parts}")
    list(LENGTH parts count)
    if(NOT count EQUAL 11)
        message(FATAL_ERROR "BRINDLEMOSS_GUID_${name}: expected 11 parts, found ${count}")
    endif()

    set(widths 8 4 4 2 2 2 2 2 2 2 2)
    set(digits "")
    foreach(index RANGE 10)
        list(GET parts ${index} part)
        list(GET widths ${index} width)
        string(STRIP "${part}" part)
        if(NOT part MATCHES "^0[xX]([0-9A-Fa-f]+)$")
            message(FATAL_ERROR "BRINDLEMOSS_GUID_${name}: part ${index} is not hexadecimal: ${part}")
        endif()
        set(hex ${CMAKE_MATCH_1})
        string(LENGTH "${hex}" length)
        if(length GREATER width)
            message(FATAL_ERROR "BRINDLEMOSS_GUID_${name}: part ${index} is wider than ${width} digits: ${part}")
        endif()
        while(length LESS width)
            string(PREPEND hex 0)
            math(EXPR length "${length} + 1")
        endwhile()
        string(APPEND digits ${hex})
    endforeach()

    string(TOUPPER "${digits}" digits)
    string(SUBSTRING "${digits}" 0 8 group1)
    string(SUBSTRING "${digits}" 8 4 group2)
    string(SUBSTRING "${digits}" 12 4 group3)
    string(SUBSTRING "${digits}" 16 4 group4)
    string(SUBSTRING "${digits}" 20 12 group5)
    set(${out_var} "{${group1}-${group2}-${group3}-${group4}-${group5}}" PARENT_SCOPE)
endfunction()

# The scripts are ASCII with CRLF line ends; configure_file writes no
# terminating zero, and SizeofResource then counts the text alone.
set(BRINDLEMOSS_REGISTRY_SCRIPT_DIR ${PROJECT_BINARY_DIR}/registry_scripts)
set(BRINDLEMOSS_APPID_REGISTRY_SCRIPT ${BRINDLEMOSS_REGISTRY_SCRIPT_DIR}/AppID.rgs)
set(BRINDLEMOSS_CLASS_REGISTRY_SCRIPT ${BRINDLEMOSS_REGISTRY_SCRIPT_DIR}/BinaryFile.rgs)

function(brindlemoss_write_registry_scripts)
    brindlemoss_registry_form_of_guid(CLSID_BinaryFile CLSID_BinaryFile)
    brindlemoss_registry_form_of_guid(LIBID_BrindlemossLib LIBID_BrindlemossLib)
    configure_file(${PROJECT_SOURCE_DIR}/resources/AppID.rgs.in ${BRINDLEMOSS_APPID_REGISTRY_SCRIPT}
        @ONLY NEWLINE_STYLE CRLF)
    configure_file(${PROJECT_SOURCE_DIR}/resources/BinaryFile.rgs.in ${BRINDLEMOSS_CLASS_REGISTRY_SCRIPT}
        @ONLY NEWLINE_STYLE CRLF)
endfunction()
brindlemoss_write_registry_scripts()

set(BRINDLEMOSS_REGISTRY_SCRIPTS_RC ${PROJECT_SOURCE_DIR}/resources/registry_scripts.rc)
target_sources(Brindlemoss PRIVATE ${BRINDLEMOSS_REGISTRY_SCRIPTS_RC})
set_source_files_properties(${BRINDLEMOSS_REGISTRY_SCRIPTS_RC} PROPERTIES
    INCLUDE_DIRECTORIES ${BRINDLEMOSS_REGISTRY_SCRIPT_DIR}
    OBJECT_DEPENDS "${BRINDLEMOSS_APPID_REGISTRY_SCRIPT};${BRINDLEMOSS_CLASS_REGISTRY_SCRIPT}")
