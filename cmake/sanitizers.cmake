# Instrumented builds. DZ_SANITIZE builds everything, the plug-in and the
# stand-in included, with AddressSanitizer (leak detection on),
# UndefinedBehaviorSanitizer and no recovery, so any finding fails its test.
# DZ_FUZZ adds libFuzzer's coverage instrumentation and the fuzz targets
# (clang only). DZ_TSAN builds everything with ThreadSanitizer instead, for
# the tests that use the plug-in and the stand-in from many threads (GCC's
# runtime: clang's shared one does not start on every kernel).
option(DZ_SANITIZE "Build with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer" OFF)
option(DZ_FUZZ "Build the libFuzzer targets (clang; implies DZ_SANITIZE)" OFF)
option(DZ_TSAN "Build with ThreadSanitizer (GCC)" OFF)

if(DZ_TSAN)
  if(DZ_SANITIZE OR DZ_FUZZ)
    message(FATAL_ERROR "DZ_TSAN does not combine with DZ_SANITIZE or DZ_FUZZ")
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "DZ_TSAN needs GCC")
  endif()
  set(DZ_TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${DZ_TSAN_FLAGS})
  add_link_options(${DZ_TSAN_FLAGS})
endif()

if(DZ_SANITIZE OR DZ_FUZZ)
  set(DZ_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                         -fno-omit-frame-pointer)
  add_compile_options(${DZ_SANITIZER_FLAGS})
  add_link_options(${DZ_SANITIZER_FLAGS})
endif()

if(DZ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "DZ_FUZZ needs clang (libFuzzer)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
