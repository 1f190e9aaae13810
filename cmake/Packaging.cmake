# `cpack -G DEB` in the build directory makes orlo-stelvo_<version>_<arch>.deb.
# Its dependencies on shared libraries are computed by dpkg-shlibdeps (dpkg-dev);
# the caches for menus, file types and icons are refreshed by dpkg's triggers,
# so the package needs no scripts of its own.
set(CPACK_PACKAGE_NAME orlo-stelvo)
set(CPACK_PACKAGE_VENDOR "Ferrovel AG")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ORLO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fetch, view, save and print weld protocols")
set(CPACK_PACKAGE_DESCRIPTION
    "Orlo-Stelvo is the desktop tool for the users of a welding controller.\n"
    "It fetches the weld protocols that the controller sends over an RS-232\n"
    "line, shows them in an editable text view, saves and opens them as .qvl\n"
    "protocol files and prints them with a header and a footer. Its windows\n"
    "speak English, German, Spanish and Italian. orlo-stelvo-station captures\n"
    "every protocol without a window, as a systemd user service.")
list(JOIN CPACK_PACKAGE_DESCRIPTION "" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# xdg-open shows the help files in the desktop's text viewer.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
# Qt's translations of its own dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
