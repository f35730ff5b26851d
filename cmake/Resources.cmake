# The library's remaining resources: the version block and product name
# string (version.rc), and the DLL's manifest (manifest.rc).

set(_brindlemoss_version_rc ${PROJECT_SOURCE_DIR}/resources/version.rc)
set(_brindlemoss_manifest_rc ${PROJECT_SOURCE_DIR}/resources/manifest.rc)
set(_brindlemoss_manifest ${PROJECT_SOURCE_DIR}/resources/Brindlemoss.manifest)

target_sources(Brindlemoss PRIVATE ${_brindlemoss_version_rc} ${_brindlemoss_manifest_rc})

# The version block takes its numbers from project(). The fixed part needs
# them as numbers, and the .rc builds the text form from the same three.
set_source_files_properties(${_brindlemoss_version_rc} PROPERTIES COMPILE_DEFINITIONS
    "BRINDLEMOSS_VERSION_MAJOR=${PROJECT_VERSION_MAJOR};BRINDLEMOSS_VERSION_MINOR=${PROJECT_VERSION_MINOR};BRINDLEMOSS_VERSION_PATCH=${PROJECT_VERSION_PATCH}")

# The resource compiler records no dependency on the files an .rc embeds.
set_source_files_properties(${_brindlemoss_manifest_rc} PROPERTIES OBJECT_DEPENDS ${_brindlemoss_manifest})
