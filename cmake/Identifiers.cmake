# The identifiers that include/Brindlemoss.h spells once, read by the build
# for the registry scripts (and anything else that needs their text form).

# What the class is called where it is registered: in its registry script
# and in its assembly manifest, written from these alone.
set(BRINDLEMOSS_PROGID Brindlemoss.BinaryFile.1)
set(BRINDLEMOSS_VERSION_INDEPENDENT_PROGID Brindlemoss.BinaryFile)
set(BRINDLEMOSS_CLASS_DESCRIPTION "BinaryFile Class")
set(BRINDLEMOSS_THREADING_MODEL Apartment)
# The private assembly that carries the DLL for use without registration.
set(BRINDLEMOSS_ASSEMBLY_NAME Brindlemoss.BinaryFile)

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
