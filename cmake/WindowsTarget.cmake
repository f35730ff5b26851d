# The settings that every Windows program and library of this tree shares,
# given to one target at a time.

# Wide-character Windows headers without their rarely used parts, and the
# language's min/max in place of the headers' macros.
set(BRINDLEMOSS_WINDOWS_DEFINITIONS UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

# Compiles `target` with the tree's warnings and definitions and, for a
# program or a DLL, links it statically, so that it imports system DLLs
# only (the runtime's own DLLs are not on a Windows user's machine).
function(brindlemoss_windows_target target)
    if(MSVC)
        brindlemoss_msvc_target(${target})
        return()
    endif()
    # Warnings are errors in the tree's own code (third-party sources, built
    # without this function, keep theirs as warnings).
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    # A release is the same bytes whichever folder it was built in and
    # whenever: source and build folders are recorded by relative names,
    # and the linker writes no time stamp into the image.
    target_compile_options(${target} PRIVATE
        -ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
    target_compile_definitions(${target} PRIVATE ${BRINDLEMOSS_WINDOWS_DEFINITIONS})
    # No stack protector and no fortified calls here (the checked build has
    # both): their support library seeds its canary from the system's random
    # source each time the library loads, which made a load and unload under
    # Wine cost some 7 ms more (17 ms against 10 ms), while the calls
    # themselves showed no difference.
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" OR type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
        target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp)
        # The image's protections said out loud, though the linker sets them
        # by default: a relocatable image (ASLR), data not executable (DEP),
        # and on x64 addresses above 4 GiB.
        target_link_options(${target} PRIVATE -Wl,--dynamicbase -Wl,--nxcompat)
        if(CMAKE_SIZEOF_VOID_P EQUAL 8)
            target_link_options(${target} PRIVATE -Wl,--high-entropy-va)
        endif()
    endif()
endfunction()

# A static library of one folder of the tree: its sources, the tree's
# settings, and the folder itself as the include folder of its users.
function(brindlemoss_folder_library target)
    add_library(${target} STATIC ${ARGN})
    brindlemoss_windows_target(${target})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# The same with Visual C++. The static runtime comes from
# CMAKE_MSVC_RUNTIME_LIBRARY (CMakeLists.txt). Sources are UTF-8 whatever
# the machine's code page, and level 4 warnings are errors in the tree's own
# code. The CRT's advice to use its _s functions is switched off: the tree
# calls the standard ones (getenv, _wfopen) on purpose, as both runtimes
# have them. The resource compiler gets none of these.
function(brindlemoss_msvc_target target)
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:/utf-8;/W4;/WX>")
    target_compile_definitions(${target} PRIVATE ${BRINDLEMOSS_WINDOWS_DEFINITIONS} _CRT_SECURE_NO_WARNINGS)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" OR type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
        # The linker would embed a manifest of its own: the DLL carries its
        # own as resource 2 (two would not link), and a program's embedded
        # one would hide the manifest file that the tests put beside it.
        target_link_options(${target} PRIVATE /MANIFEST:NO)
    endif()
endfunction()

# A program whose entry point is wmain: mingw-w64's GCC must be told so;
# Visual C++'s linker finds it by itself.
function(brindlemoss_wide_entry_point target)
    if(NOT MSVC)
        target_link_options(${target} PRIVATE -municode)
    endif()
endfunction()
