# Every test has a timeout, so that a hang fails that test instead of stalling
# the run, and labels for running a part (ctest -L unit, ctest -LE slow):
#   unit     in process, against the plug-in's or a tool's code
#   e2e      the built plug-in, hvxhost or a fuzz target run as programs
#   slow     sweeps and valgrind runs, given a longer timeout
#   simd     run again with the conversions held to each lower SIMD level
#   browser  a page of hvxhost opened in headless Chromium
#   windows  every test of the Windows build (run under Wine)
set(DZ_TEST_TIMEOUT 60 CACHE STRING "Seconds a test may run")
set(DZ_SLOW_TEST_TIMEOUT 600 CACHE STRING "Seconds a test labelled slow may run")

include(GoogleTest)

# The timeout and the labels of a test of KIND: OUT_TIMEOUT, OUT_LABELS, and
# both as a property list written out for a script, OUT_TEXT.
function(dz_test_properties out kind slow)
  set(labels ${kind})
  set(timeout ${DZ_TEST_TIMEOUT})
  if(slow)
    list(APPEND labels slow)
    set(timeout ${DZ_SLOW_TEST_TIMEOUT})
  endif()
  if(WIN32)
    list(APPEND labels windows)
  endif()
  set(${out}_TIMEOUT ${timeout} PARENT_SCOPE)
  set(${out}_LABELS "${labels}" PARENT_SCOPE)
  set(${out}_TEXT "TIMEOUT ${timeout} LABELS \"${labels}\"" PARENT_SCOPE)
endfunction()

# dz_add_test(NAME KIND [SLOW] COMMAND ...)
function(dz_add_test name kind)
  cmake_parse_arguments(arg "SLOW" "" "COMMAND" ${ARGN})
  add_test(NAME ${name} COMMAND ${arg_COMMAND})
  dz_test_properties(test ${kind} "${arg_SLOW}")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${test_TIMEOUT} LABELS "${test_LABELS}")
endfunction()

# dz_discover_tests(TARGET KIND [SLOW regex] [SIMD regex] [EXCLUDE gtest-filter]
#                   [PROPERTIES ...])
# The GoogleTest cases of TARGET, each a test; those whose names match SLOW
# are labelled slow, those matching SIMD simd, those matching the EXCLUDE
# pattern are left out.
function(dz_discover_tests target kind)
  cmake_parse_arguments(arg "" "SLOW;SIMD;EXCLUDE" "PROPERTIES" ${ARGN})
  set(filter "")
  if(arg_EXCLUDE)
    set(filter TEST_FILTER "-${arg_EXCLUDE}")
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 ${filter} PROPERTIES ${arg_PROPERTIES})
  # Labels are lists, which the discovery's properties cannot carry: they are
  # set by a script that ctest runs after the discovered tests are added.
  dz_test_properties(quick ${kind} FALSE)
  dz_test_properties(slow ${kind} TRUE)
  foreach(pattern SLOW SIMD)
    set(${pattern}_pattern "${arg_${pattern}}")
    if(NOT ${pattern}_pattern)
      set(${pattern}_pattern "^$")
    endif()
  endforeach()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
  file(GENERATE OUTPUT ${script} CONTENT "foreach(test IN LISTS ${target}_TESTS)
  if(test MATCHES [==[${SLOW_pattern}]==])
    set_tests_properties(\"\${test}\" PROPERTIES ${slow_TEXT})
    set(labels \"${slow_LABELS}\")
  else()
    set_tests_properties(\"\${test}\" PROPERTIES ${quick_TEXT})
    set(labels \"${quick_LABELS}\")
  endif()
  if(test MATCHES [==[${SIMD_pattern}]==])
    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"\${labels};simd\")
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
