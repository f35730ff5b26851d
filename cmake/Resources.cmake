# The library's remaining resources: the version block and product name
# string (version.rc), and the DLL's manifest (manifest.rc).

function(brindlemoss_add_version_and_manifest target)
    set(version_rc ${PROJECT_SOURCE_DIR}/resources/version.rc)
    set(manifest_rc ${PROJECT_SOURCE_DIR}/resources/manifest.rc)
    target_sources(${target} PRIVATE ${version_rc} ${manifest_rc})
    # The version block takes its numbers from project(). The fixed part
    # needs them as numbers, and the .rc builds the text form from the same three.
    set_property(SOURCE ${version_rc} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS
        BRINDLEMOSS_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
        BRINDLEMOSS_VERSION_MINOR=${PROJECT_VERSION_MINOR}
        BRINDLEMOSS_VERSION_PATCH=${PROJECT_VERSION_PATCH})
    # The resource compiler records no dependency on the files an .rc embeds.
    set_property(SOURCE ${manifest_rc} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS
        ${PROJECT_SOURCE_DIR}/resources/Brindlemoss.manifest)
endfunction()
