# Brindlemoss.tlb: written at build time, under Wine, by our generator through
# the platform's own type-library writer (widl cannot express the library
# exactly), from resources/type_library_description.h; then embedded in
# Brindlemoss.dll as resource TYPELIB 1.

add_executable(typelib_generator
    ${PROJECT_SOURCE_DIR}/tools/typelib_generator/main.cpp
    ${PROJECT_SOURCE_DIR}/tools/typelib_generator/library_writer.cpp
    ${PROJECT_SOURCE_DIR}/tools/typelib_generator/stored_enum_size.cpp
    ${PROJECT_SOURCE_DIR}/tools/typelib_generator/type_writers.cpp
)
target_include_directories(typelib_generator PRIVATE
    ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/resources ${PROJECT_SOURCE_DIR}/file)
target_link_libraries(typelib_generator PRIVATE oleaut32 ole32 uuid)
target_link_options(typelib_generator PRIVATE -municode)
set_target_properties(typelib_generator PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# A folder of its own, because the resource compiler searches it for the file.
set(BRINDLEMOSS_TYPE_LIBRARY_DIR ${CMAKE_BINARY_DIR}/type_library)
set(BRINDLEMOSS_TYPE_LIBRARY ${BRINDLEMOSS_TYPE_LIBRARY_DIR}/Brindlemoss.tlb)
# The generator runs under Wine (CMake puts the emulator in front of it), so
# it is given the Windows name of the output: drive Z: is the Unix root.
string(REPLACE "/" "\\" _brindlemoss_type_library_windows "Z:${BRINDLEMOSS_TYPE_LIBRARY}")

add_custom_command(OUTPUT ${BRINDLEMOSS_TYPE_LIBRARY}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BRINDLEMOSS_TYPE_LIBRARY_DIR}
    COMMAND typelib_generator ${_brindlemoss_type_library_windows}
    DEPENDS typelib_generator
    COMMENT "Writing the type library Brindlemoss.tlb"
    VERBATIM
)

set(_brindlemoss_type_library_rc ${PROJECT_SOURCE_DIR}/resources/type_library.rc)
target_sources(Brindlemoss PRIVATE ${_brindlemoss_type_library_rc} ${BRINDLEMOSS_TYPE_LIBRARY})
# The resource compiler records no dependency on the files an .rc embeds.
set_source_files_properties(${_brindlemoss_type_library_rc} PROPERTIES
    OBJECT_DEPENDS ${BRINDLEMOSS_TYPE_LIBRARY}
    INCLUDE_DIRECTORIES ${BRINDLEMOSS_TYPE_LIBRARY_DIR}
)
