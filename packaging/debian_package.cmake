# SPDX-License-Identifier: GPL-3.0-or-later
# The .deb, made by CPack: `cmake --build BUILD --target package`, or `cpack` in BUILD.
# Included from the top level after every install rule is known.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zmu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZMU_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "memory cassette tool for the NC-31 lathe CNC")
set(CPACK_PACKAGE_DESCRIPTION
    "The ZMU is the USB memory cassette of the NC-31 lathe CNC: 80 program
zones and a catalog of their names. The zmu window reads a zone as program
text, writes edited text back into a zone under a name, loads and saves
program text files, backs the whole cassette up to an image file and
restores it, and formats the cassette. zmu-demo shows the same window on an
emulated adapter with a sample cassette. zmutool works on image files and
program text on the command line.
.
A udev rule lets the user at the seat open the cassette adapter
(USB 0483:5711) without root.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # zmu_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZMU_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link come from dpkg-shlibdeps; hidapi's is opened at run time, where
# dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libhidapi-hidraw0")
# The window draws with a Tahoma-compatible font when this is installed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-extra, qt6-translations-l10n, fonts-wine")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_LIST_DIR}/debian/postinst ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
