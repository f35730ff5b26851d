# The object's COM identity, on a plain instance in the test's own process.
add_executable(object_identity_tests ${CMAKE_CURRENT_LIST_DIR}/object_identity_tests.cpp)
target_link_libraries(object_identity_tests PRIVATE brindlemoss_test_support)
brindlemoss_add_wine_tests(object_identity_tests)
