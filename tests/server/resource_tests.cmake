# The resources of the built Brindlemoss.dll: what it carries in which
# language, the version block, the string table and the manifest.
add_executable(resource_tests ${CMAKE_CURRENT_LIST_DIR}/resource_tests.cpp)
target_link_libraries(resource_tests PRIVATE brindlemoss_test_support version)
# The test opens the DLL by its Unix path turned into a drive Z: path.
target_compile_definitions(resource_tests PRIVATE BRINDLEMOSS_DLL="$<TARGET_FILE:Brindlemoss>")
add_dependencies(resource_tests Brindlemoss)
brindlemoss_add_wine_tests(resource_tests)
