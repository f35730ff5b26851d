# Brindlemoss.tlb: written at build time by our generator (under Wine when
# cross-compiling) through the platform's own type-library writer (widl
# cannot express the library exactly), from resources/type_library_description.h.

# Writes the type library with `generator` (a target, run through the
# emulator) into `directory`/Brindlemoss.tlb and carries it in `target` as
# its TYPELIB resource.
function(brindlemoss_add_type_library target generator directory)
    set(library ${directory}/Brindlemoss.tlb)
    # The generator is given the Windows name of the output: under Wine,
    # where drive Z: is the Unix root, or the path itself on Windows.
    if(BRINDLEMOSS_UNDER_WINE)
        string(REPLACE "/" "\\" windows_library "Z:${library}")
    else()
        file(TO_NATIVE_PATH "${library}" windows_library)
    endif()
    add_custom_command(OUTPUT ${library}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
        COMMAND ${generator} ${windows_library}
        DEPENDS ${generator}
        COMMENT "Writing the type library Brindlemoss.tlb"
        VERBATIM
    )
    set(rc ${PROJECT_SOURCE_DIR}/resources/type_library.rc)
    target_sources(${target} PRIVATE ${rc} ${library})
    # A folder of its own, because the resource compiler searches it for the
    # file; and no dependency is recorded on the files an .rc embeds.
    set_property(SOURCE ${rc} TARGET_DIRECTORY ${target} APPEND PROPERTY INCLUDE_DIRECTORIES ${directory})
    set_property(SOURCE ${rc} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS ${library})
endfunction()
