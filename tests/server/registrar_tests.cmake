# The registrar against the real registry of the test's prefix, and the two
# registry scripts as generated and as the built DLL carries them.
add_executable(registrar_tests ${CMAKE_CURRENT_LIST_DIR}/registrar_tests.cpp)
target_link_libraries(registrar_tests PRIVATE brindlemoss_registrar brindlemoss_test_support)
# Unix paths, which the tests turn into drive Z: paths.
target_compile_definitions(registrar_tests PRIVATE
    BRINDLEMOSS_DLL="$<TARGET_FILE:Brindlemoss>"
    BRINDLEMOSS_APPID_REGISTRY_SCRIPT="${BRINDLEMOSS_APPID_REGISTRY_SCRIPT}"
    BRINDLEMOSS_CLASS_REGISTRY_SCRIPT="${BRINDLEMOSS_CLASS_REGISTRY_SCRIPT}")
add_dependencies(registrar_tests Brindlemoss)
brindlemoss_add_wine_tests(registrar_tests)
