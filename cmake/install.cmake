# cmake --install: the plug-in, the stand-in it imports and hvxhost in the
# conventional folders. Windows keeps programs and DLLs side by side, as its
# loader expects; elsewhere the plug-in has a folder of its own under lib/ and
# finds libhostsim there.
# The folders are set in install_dirs.cmake, before the targets. hvxhost is
# installed where it was built (a build without nlohmann/json has none).
set(DZ_INSTALLED_PROGRAMS hostsim)
if(TARGET hvxhost)
  list(APPEND DZ_INSTALLED_PROGRAMS hvxhost)
endif()
if(NOT WIN32)
  set_target_properties(DeduroziZodi PROPERTIES INSTALL_RPATH $ORIGIN/..)
  if(TARGET hvxhost)
    set_target_properties(hvxhost PROPERTIES INSTALL_RPATH $ORIGIN/../${CMAKE_INSTALL_LIBDIR})
  endif()
endif()
install(TARGETS DeduroziZodi LIBRARY DESTINATION ${DZ_INSTALL_PLUGINDIR})
install(TARGETS ${DZ_INSTALLED_PROGRAMS}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  # The stand-in's import library serves only this project's own build.
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${DZ_INSTALL_READMEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs DESTINATION ${DZ_INSTALL_READMEDIR})

# cpack: a ZIP of what is installed, named with the version and the system,
# e.g. DeduroziZodi-1.0.0-win64.zip.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_VENDOR "DeduroziZodi")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "AIFF and AIFF-C import plug-in")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
# Programs and libraries without their symbols and debugging information.
set(CPACK_STRIP_FILES TRUE)
include(CPack)
