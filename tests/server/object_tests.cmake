# The object's COM identity, on a plain instance in the test's own process.
add_executable(object_identity_tests ${CMAKE_CURRENT_LIST_DIR}/object_identity_tests.cpp)
target_link_libraries(object_identity_tests PRIVATE brindlemoss_test_support)
brindlemoss_add_wine_tests(object_identity_tests)

# The built DLL, loaded through its exports, and the type library it carries.
add_library(built_server_support STATIC
    ${CMAKE_CURRENT_LIST_DIR}/loaded_server.cpp
    ${CMAKE_CURRENT_LIST_DIR}/registered_type_library.cpp
)
target_compile_definitions(built_server_support PUBLIC BRINDLEMOSS_DLL="$<TARGET_FILE:Brindlemoss>")
target_include_directories(built_server_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(built_server_support PUBLIC brindlemoss_test_support)
add_dependencies(built_server_support Brindlemoss)

add_executable(late_binding_tests ${CMAKE_CURRENT_LIST_DIR}/late_binding_tests.cpp)
target_link_libraries(late_binding_tests PRIVATE built_server_support)
brindlemoss_add_wine_tests(late_binding_tests RESOURCE_LOCK prefix_classes_root)

# Its own program: the type information is loaded once per process.
add_executable(unregistered_type_library_tests ${CMAKE_CURRENT_LIST_DIR}/unregistered_type_library_tests.cpp)
target_link_libraries(unregistered_type_library_tests PRIVATE built_server_support)
brindlemoss_add_wine_tests(unregistered_type_library_tests RESOURCE_LOCK prefix_classes_root)

# The built DLL loaded with LoadLibraryW, its exports called directly.
add_executable(class_object_tests ${CMAKE_CURRENT_LIST_DIR}/class_object_tests.cpp)
target_link_libraries(class_object_tests PRIVATE built_server_support)
brindlemoss_add_wine_tests(class_object_tests RESOURCE_LOCK prefix_classes_root)

# Self-registration of the built DLL and of copies of it.
add_executable(registration_tests ${CMAKE_CURRENT_LIST_DIR}/registration_tests.cpp)
target_link_libraries(registration_tests PRIVATE built_server_support)
brindlemoss_add_wine_tests(registration_tests)
