# What `cmake --install` puts in place: the programs, a desktop entry and an icon.
include(GNUInstallDirs)
install(TARGETS civcontrol civcontrol-demo civctl civsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/civcontrol.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/civcontrol-demo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/civcontrol.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
