# The scripts that run Windows programs under Wine in this build tree's own
# prefix, and the emulator setting that puts CMake's runs through them.

function(brindlemoss_configure_wine_run)
    set(BRINDLEMOSS_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    # Debian's loaders: wine64 runs 64-bit programs, wine the 32-bit ones.
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(BRINDLEMOSS_WINE_LOADER /usr/lib/wine/wine64)
    else()
        set(BRINDLEMOSS_WINE_LOADER /usr/lib/wine/wine)
    endif()
    set(permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    configure_file(${PROJECT_SOURCE_DIR}/tools/wine/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
        FILE_PERMISSIONS ${permissions})
    configure_file(${PROJECT_SOURCE_DIR}/tools/wine/wine-stop.in ${CMAKE_BINARY_DIR}/wine-stop @ONLY
        FILE_PERMISSIONS ${permissions})
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run PARENT_SCOPE)
endfunction()
