# The manifests of use without registration (registration-free COM): the
# assembly manifest that carries the DLL's class, programmatic identifiers,
# type library and interface, written from the same identifiers and names as
# the registry scripts (cmake/Identifiers.cmake, include/Brindlemoss.h); and
# a client's manifest that depends on that assembly.

# Four parts, as an assembly's version must have.
set(BRINDLEMOSS_ASSEMBLY_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
if(BRINDLEMOSS_ARCHITECTURE STREQUAL "x64")
    set(BRINDLEMOSS_PROCESSOR_ARCHITECTURE amd64)
else()
    set(BRINDLEMOSS_PROCESSOR_ARCHITECTURE x86)
endif()

# Writes <directory>/<assembly name>.manifest for this tree's architecture
# and sets out_var to its path.
function(brindlemoss_write_assembly_manifest directory out_var)
    brindlemoss_registry_form_of_guid(CLSID_BinaryFile CLSID_BinaryFile)
    brindlemoss_registry_form_of_guid(LIBID_BrindlemossLib LIBID_BrindlemossLib)
    brindlemoss_registry_form_of_guid(IID_IBinaryFile IID_IBinaryFile)
    set(manifest ${directory}/${BRINDLEMOSS_ASSEMBLY_NAME}.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/resources/assembly.manifest.in ${manifest} @ONLY NEWLINE_STYLE CRLF)
    set(${out_var} ${manifest} PARENT_SCOPE)
endfunction()

# Writes `path`, the manifest of a client called `name` that depends on the
# assembly.
function(brindlemoss_write_client_manifest path name)
    set(BRINDLEMOSS_CLIENT_NAME ${name})
    configure_file(${PROJECT_SOURCE_DIR}/resources/client.manifest.in ${path} @ONLY NEWLINE_STYLE CRLF)
endfunction()
