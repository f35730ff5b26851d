# The two registry scripts that self-registration runs, written from their
# templates in resources/ with the identifiers of include/Brindlemoss.h.

# Writes the scripts into `directory` (AppID.rgs, BinaryFile.rgs). They are
# ASCII with CRLF line ends; configure_file writes no terminating zero, and
# SizeofResource then counts the text alone.
function(brindlemoss_write_registry_scripts directory)
    brindlemoss_registry_form_of_guid(CLSID_BinaryFile CLSID_BinaryFile)
    brindlemoss_registry_form_of_guid(LIBID_BrindlemossLib LIBID_BrindlemossLib)
    configure_file(${PROJECT_SOURCE_DIR}/resources/AppID.rgs.in ${directory}/AppID.rgs @ONLY NEWLINE_STYLE CRLF)
    configure_file(${PROJECT_SOURCE_DIR}/resources/BinaryFile.rgs.in ${directory}/BinaryFile.rgs
        @ONLY NEWLINE_STYLE CRLF)
endfunction()

# Carries the scripts in `target` as its REGISTRY resources, written into
# `directory`.
function(brindlemoss_add_registry_scripts target directory)
    brindlemoss_write_registry_scripts(${directory})
    set(rc ${PROJECT_SOURCE_DIR}/resources/registry_scripts.rc)
    target_sources(${target} PRIVATE ${rc})
    set_property(SOURCE ${rc} TARGET_DIRECTORY ${target} APPEND PROPERTY INCLUDE_DIRECTORIES ${directory})
    # The resource compiler records no dependency on the files an .rc embeds.
    set_property(SOURCE ${rc} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS
        ${directory}/AppID.rgs ${directory}/BinaryFile.rgs)
endfunction()
