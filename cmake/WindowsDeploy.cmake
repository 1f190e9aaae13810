# What a Windows installation needs beside the programs: Qt's libraries, the
# Windows platform plugin and style, the runtime of the mingw-w64 compiler,
# and Qt's translations of its own dialogs. `cmake --install` puts them into
# the folder the installer and the zip are made from.

foreach(module Core Gui Widgets PrintSupport Network)
  install(FILES $<TARGET_FILE:Qt6::${module}> DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION ${CMAKE_INSTALL_BINDIR}/platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION ${CMAKE_INSTALL_BINDIR}/styles)

# The compiler's runtime, as Qt's libraries were linked against it.
get_filename_component(orlo_compiler_dir ${CMAKE_CXX_COMPILER} DIRECTORY)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE orlo_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(orlo_runtime_dir ${orlo_libstdcxx} DIRECTORY)
find_file(ORLO_LIBGCC_DLL libgcc_s_seh-1.dll PATHS ${orlo_runtime_dir} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_file(ORLO_LIBSTDCXX_DLL libstdc++-6.dll PATHS ${orlo_runtime_dir} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_file(ORLO_WINPTHREAD_DLL libwinpthread-1.dll
          PATHS /usr/x86_64-w64-mingw32/lib ${orlo_runtime_dir} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
foreach(dll ORLO_LIBGCC_DLL ORLO_LIBSTDCXX_DLL ORLO_WINPTHREAD_DLL)
  if(NOT ${dll})
    message(FATAL_ERROR "The mingw-w64 runtime library ${dll} was not found beside ${CMAKE_CXX_COMPILER}")
  endif()
  install(FILES ${${dll}} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()
# The folder the test runs under Wine put on the path.
set(ORLO_WINDOWS_RUNTIME_DIRS ${orlo_runtime_dir} /usr/x86_64-w64-mingw32/lib)

# Qt's own translations are the same files on every system.
set(ORLO_QT_TRANSLATIONS_DIR /usr/share/qt6/translations
    CACHE PATH "Where qtbase_de.qm and its siblings are (Debian: qt6-translations-l10n)")
foreach(language de es it)
  set(file ${ORLO_QT_TRANSLATIONS_DIR}/qtbase_${language}.qm)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: install qt6-translations-l10n")
  endif()
  install(FILES ${file} DESTINATION ${CMAKE_INSTALL_BINDIR}/translations)
endforeach()

# `cmake --install --strip` strips the programs; the libraries beside them
# carry their symbols until stripped here (libstdc++ alone shrinks tenfold).
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB_RECURSE orlo_dlls \"\${CMAKE_INSTALL_PREFIX}/*.dll\")
    foreach(dll IN LISTS orlo_dlls)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${dll}\" RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR \"Could not strip \${dll}\")
      endif()
    endforeach()
  endif()")
