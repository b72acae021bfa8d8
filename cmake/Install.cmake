# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` and the package put in place: the four programs (no tests,
# benchmarks or fuzz targets), the desktop entries, the icon, the manual pages (man/),
# the AppStream metainfo and the copyright file.
set(CIV_HOMEPAGE "https://civcontrol.example.org" CACHE STRING
    "The project's home page; the metainfo's screenshot is <home page>/docs/window.png")
set(CIV_PACKAGE_VENDOR "CIV Control developers" CACHE STRING "Who makes the program, as software centres show it")
# The day this version was released, for the metainfo; moves with the version above.
set(CIV_RELEASE_DATE "2026-12-16")

install(TARGETS ${CIV_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/civcontrol.desktop data/civcontrol-demo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/civcontrol.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CIV_METAINFO ${PROJECT_BINARY_DIR}/data/org.example.civcontrol.metainfo.xml)
configure_file(data/org.example.civcontrol.metainfo.xml.in ${CIV_METAINFO} @ONLY)
install(FILES ${CIV_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian's machine-readable form, where a package's copyright file is looked for.
configure_file(data/copyright.in ${PROJECT_BINARY_DIR}/data/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
