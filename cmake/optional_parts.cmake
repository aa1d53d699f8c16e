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
