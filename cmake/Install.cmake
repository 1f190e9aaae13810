# What `cmake --install` puts where. On Linux: GNU install dirs, with the help
# files under share/orlo-stelvo (where the program looks when it is installed),
# the menu entry, the icons and the .qvl file type. On Windows everything goes
# beside the program, which carries its icon and version details.
# Included after the tools, so that their targets exist when they are built.

# Directories as Debian and most distributions expect them (rwxr-xr-x).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

foreach(tool orlo-stelvo-qvl orlo-stelvo-simulator orlo-stelvo-station)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set(ORLO_HELP_FILES)
foreach(language gb de es it)
  list(APPEND ORLO_HELP_FILES ${PROJECT_SOURCE_DIR}/resources/help/helpme_${language}.txt)
endforeach()

if(WIN32)
  install(FILES ${ORLO_HELP_FILES} DESTINATION ${CMAKE_INSTALL_BINDIR})

  set(ORLO_ICO_FILE ${PROJECT_SOURCE_DIR}/resources/orlo-stelvo.ico)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/orlo-stelvo.rc.in
                 ${PROJECT_BINARY_DIR}/orlo-stelvo.rc @ONLY)
  target_sources(orlo-stelvo PRIVATE ${PROJECT_BINARY_DIR}/orlo-stelvo.rc)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsDeploy.cmake)
  return()
endif()

set(ORLO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/orlo-stelvo)

install(FILES ${ORLO_HELP_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/orlo-stelvo)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/orlo-stelvo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/orlo-stelvo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/desktop/icons/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
# The capture station as a service of the user's own systemd (lib, not the
# multiarch library folder: systemd looks in <prefix>/lib/systemd/user).
install(FILES ${PROJECT_SOURCE_DIR}/packaging/systemd/orlo-stelvo-station.service
        DESTINATION lib/systemd/user)

# The manual page and the change log are installed compressed, as Debian asks.
set(ORLO_PACKAGE_MAINTAINER "Ferrovel AG <software@ferrovel.example>"
    CACHE STRING "Maintainer of the installable package: name <e-mail>")
set(ORLO_DEB_VERSION ${PROJECT_VERSION})
string(TIMESTAMP ORLO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/docs/orlo-stelvo.1 ${PROJECT_BINARY_DIR}/packaging/orlo-stelvo.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
find_program(ORLO_GZIP gzip REQUIRED)
set(ORLO_COMPRESSED)
foreach(file orlo-stelvo.1 changelog)
  set(source ${PROJECT_BINARY_DIR}/packaging/${file})
  add_custom_command(OUTPUT ${source}.gz
    COMMAND ${ORLO_GZIP} -9 -n -c ${source} > ${source}.gz
    DEPENDS ${source}
    VERBATIM)
  list(APPEND ORLO_COMPRESSED ${source}.gz)
endforeach()
add_custom_target(orlo_install_docs ALL DEPENDS ${ORLO_COMPRESSED})

install(FILES ${PROJECT_BINARY_DIR}/packaging/orlo-stelvo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz
              ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
        DESTINATION ${ORLO_DOC_DIR})
