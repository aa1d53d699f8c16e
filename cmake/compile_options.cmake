# Shared compile options: C++20, nothing visible that is not exported on
# purpose, and the project's warning set on the project's own targets.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Debug information valgrind reads: Debian 12's valgrind 3.19 gives up on
  # the DWARF 5 that clang 14 writes by default.
  add_compile_options("$<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CONFIG:Debug,RelWithDebInfo>>:-gdwarf-4>")
endif()

# Warnings are errors only when asked for (CMAKE_COMPILE_WARNING_AS_ERROR=ON,
# as CI and the CI presets do), so that every build type builds anywhere.
#
# The warning set, for C and C++ only: the resource compiler takes no warning
# options.
add_library(dz_warnings INTERFACE)
target_compile_options(dz_warnings INTERFACE
  "$<$<COMPILE_LANGUAGE:C,CXX>:-Wall;-Wextra;-Wconversion;-Wshadow>")
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # clang's -Wconversion also takes in sign conversions, which gcc's, the
  # project's warning set, leaves out.
  target_compile_options(dz_warnings INTERFACE "$<$<COMPILE_LANGUAGE:C,CXX>:-Wno-sign-conversion>")
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12, optimising, inlines libstdc++'s vector::insert and string
  # concatenation and then reports out-of-bounds and overlapping copies on
  # paths that cannot run. They stay warnings, never errors.
  target_compile_options(dz_warnings INTERFACE
    "$<$<COMPILE_LANGUAGE:CXX>:-Wno-error=array-bounds;-Wno-error=restrict>")
endif()

# The product code (host, aiff, audio, trim, plugin, entry) is standard C++:
# the host's own compiler builds it unchanged.
add_library(dz_standard_only INTERFACE)
target_compile_options(dz_standard_only INTERFACE "$<$<COMPILE_LANGUAGE:CXX>:-pedantic-errors>")

# Links dz_warnings into every target defined in the project's own folders,
# so that a new target cannot miss it; third-party code built from source
# (GoogleTest in cross-builds) is left alone.
function(dz_apply_warnings directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(INTERFACE_LIBRARY|UTILITY)$")
      target_link_libraries(${target} PRIVATE dz_warnings)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${subdirectory} NORMALIZE inside)
    if(inside)
      dz_apply_warnings(${subdirectory})
    endif()
  endforeach()
endfunction()
