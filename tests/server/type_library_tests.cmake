# The type library as it is embedded in the built Brindlemoss.dll.
add_executable(type_library_tests ${CMAKE_CURRENT_LIST_DIR}/type_library_tests.cpp)
target_link_libraries(type_library_tests PRIVATE brindlemoss_test_support)
# The test loads the DLL itself, by its Unix path turned into a drive Z: path.
target_compile_definitions(type_library_tests PRIVATE BRINDLEMOSS_DLL="$<TARGET_FILE:Brindlemoss>")
add_dependencies(type_library_tests Brindlemoss)
brindlemoss_add_wine_tests(type_library_tests)
