# make_fixtures writes the differential tests' files with libsndfile; the
# tests only read them, so they run where libsndfile is missing. Sets
# DZ_FIXTURE_WRITER to the command that runs it, or leaves it empty.
#
# A cross-build builds the writer for the build machine, in a native build of
# this project in the folder native/, so that writing them needs no Wine.
set(DZ_FIXTURE_WRITER "")
if(TARGET PkgConfig::SNDFILE AND NOT CMAKE_CROSSCOMPILING)
  add_executable(make_fixtures ${PROJECT_SOURCE_DIR}/tests/fixtures/make_fixtures.cpp)
  target_link_libraries(make_fixtures PRIVATE test_fixtures PkgConfig::SNDFILE)
  set(DZ_FIXTURE_WRITER make_fixtures)
elseif(CMAKE_CROSSCOMPILING)
  find_path(DZ_NATIVE_SNDFILE_INCLUDE sndfile.h NO_CMAKE_FIND_ROOT_PATH)
  if(DZ_NATIVE_SNDFILE_INCLUDE)
    include(ExternalProject)
    set(native ${CMAKE_BINARY_DIR}/native)
    ExternalProject_Add(native_fixture_writer
      SOURCE_DIR ${PROJECT_SOURCE_DIR}
      BINARY_DIR ${native}
      CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
      BUILD_COMMAND ${CMAKE_COMMAND} --build ${native} --target make_fixtures
      BUILD_ALWAYS ON
      INSTALL_COMMAND ""
      BUILD_BYPRODUCTS ${native}/tests/make_fixtures)
    add_dependencies(e2e_tests native_fixture_writer)
    set(DZ_FIXTURE_WRITER ${native}/tests/make_fixtures)
  endif()
endif()
if(NOT DZ_FIXTURE_WRITER)
  dz_part_left_out("Differential import tests skipped: no libsndfile to write their files")
endif()
