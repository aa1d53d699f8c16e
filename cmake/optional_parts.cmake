# Parts whose libraries are missing are left out with a message, so that a
# compiler and CMake alone build the plug-in, the stand-in and the tests that
# need nothing more. DZ_REQUIRE_ALL (on in the CI presets of the Linux builds)
# makes a missing part an error, so a CI run cannot pass with a part quietly
# left out.
option(DZ_REQUIRE_ALL "Fail the configure when an optional part cannot be built" OFF)

function(dz_part_left_out text)
  if(DZ_REQUIRE_ALL)
    message(FATAL_ERROR "${text} (DZ_REQUIRE_ALL is on)")
  endif()
  message(STATUS "${text}")
endfunction()

# libsndfile, the independent writer and reader of the differential tests,
# hvxhost verify and the benchmarks, looked for once. A cross-build makes it,
# and TagLib, from their Debian sources; it still writes its fixtures with a
# writer built for the build machine, which runs them without Wine.
if(CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_LIST_DIR}/debian_libraries.cmake)
elseif(NOT WIN32)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(SNDFILE QUIET IMPORTED_TARGET GLOBAL sndfile)
  endif()
endif()
