# SPDX-License-Identifier: GPL-3.0-or-later
# `cpack -G DEB` in the build tree makes civcontrol_<version>_<arch>.deb from the
# install rules (cmake/Install.cmake, man/).
set(CIV_PACKAGE_MAINTAINER "CIV Control developers <civcontrol@localhost>" CACHE STRING
    "The package's Maintainer field: the project's address")

set(CPACK_PACKAGE_NAME civcontrol)
set(CPACK_PACKAGE_VENDOR "${CIV_PACKAGE_VENDOR}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "run a CI-V transceiver from one window over a serial port")
set(CPACK_PACKAGE_CONTACT "${CIV_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CIV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CIV_HOMEPAGE}")
# Depends comes from the libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack puts the summary above this and indents it as the control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "CIV Control runs a transceiver at CI-V address 94 from one window over a serial
port: automatic read-out of frequency, band and power, frequency and mode, five
power presets, eleven band buttons kept in the transceiver's band stacking
registers, a tune setting, and switching the transceiver on and off.

Also in the package: civctl, the same commands from a shell; civsim, a
simulated transceiver on a pseudo-terminal; and civcontrol-demo, the window on
that simulated transceiver, to try the program without a radio.")

include(CPack)
