# A Windows build made on Linux runs its tests under Wine: CTest starts each
# test program through tools/windows/wine-run.sh, in a Wine prefix of this
# build folder, with Qt's and the compiler's libraries on the Windows path.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE orlo_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(orlo_runtime_dir ${orlo_libstdcxx} DIRECTORY)
set(orlo_dll_dirs ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} ${orlo_runtime_dir} /usr/x86_64-w64-mingw32/lib)
list(JOIN orlo_dll_dirs ":" orlo_dll_dirs)
set(ORLO_WINEPREFIX ${PROJECT_BINARY_DIR}/wine-prefix CACHE PATH "The Wine prefix the tests run in")
set(CMAKE_CROSSCOMPILING_EMULATOR
    env "ORLO_WINDOWS_DLL_DIRS=${orlo_dll_dirs}" "ORLO_WINEPREFIX=${ORLO_WINEPREFIX}"
    ${PROJECT_SOURCE_DIR}/tools/windows/wine-run.sh)
