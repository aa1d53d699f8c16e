# The folders cmake --install fills (see install.cmake). hvxhost is told where
# the plug-in lies from its own folder, so an installed hvxhost finds it.
include(GNUInstallDirs)
if(WIN32)
  set(DZ_INSTALL_PLUGINDIR ${CMAKE_INSTALL_BINDIR})
  set(DZ_INSTALL_READMEDIR .)
else()
  set(DZ_INSTALL_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/DeduroziZodi)
  set(DZ_INSTALL_READMEDIR ${CMAKE_INSTALL_DOCDIR})
endif()
file(RELATIVE_PATH DZ_INSTALLED_PLUGIN_FROM_BINDIR ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${DZ_INSTALL_PLUGINDIR}/DeduroziZodi.hvx)
