# libsndfile and TagLib for a cross-build, made from their Debian source
# packages at the versions the build machine's own -dev packages have, so that
# hvxhost.exe reads files as the Linux hvxhost does. Each is unpacked with
# dpkg-source (Debian's patches applied), cross-built with this build's
# toolchain as a static library with what hvxhost does not use left out, and
# installed under debian/ in the build folder, where a second configure finds
# it and builds nothing.
#
# The source packages are looked for in DZ_DEBIAN_SOURCES (by default
# debian/sources in the build folder); those missing are fetched there with
# `apt-get source --download-only`, which needs a deb-src line in apt's
# sources (scripts/common.sh adds it). Only hvxhost links them: the plug-in
# keeps to the standard library.
set(DZ_DEBIAN_SOURCES ${CMAKE_BINARY_DIR}/debian/sources CACHE PATH
    "Folder of the Debian source packages (.dsc and its tarballs) of libsndfile and TagLib")

# dz_debian_version(VAR BINARY_PACKAGE): "SOURCE VERSION" of the build
# machine's installed package, e.g. "libsndfile 1.2.0-1+deb12u1".
function(dz_debian_version var package)
  execute_process(COMMAND dpkg-query -W "-f=\${source:Package} \${source:Version}" ${package}
                  OUTPUT_VARIABLE found ERROR_QUIET RESULT_VARIABLE failed)
  if(failed OR NOT found)
    set(${var} "" PARENT_SCOPE)
  else()
    set(${var} "${found}" PARENT_SCOPE)
  endif()
endfunction()

# dz_debian_library(NAME BINARY_PACKAGE CMAKE_OPTIONS...): sets NAME_PREFIX to
# the folder it is installed in, or leaves it empty with a message.
function(dz_debian_library name package)
  set(${name}_PREFIX "" PARENT_SCOPE)
  dz_debian_version(found ${package})
  if(NOT found)
    dz_part_left_out("${name} for Windows left out: ${package} is not installed on this machine, "
                     "whose version the Windows build takes")
    return()
  endif()
  string(REPLACE " " ";" found "${found}")
  list(GET found 0 source)
  list(GET found 1 version)
  # The file names carry the version without its epoch.
  string(REGEX REPLACE "^[0-9]+:" "" file_version "${version}")
  set(root ${CMAKE_BINARY_DIR}/debian/${source}-${file_version})
  set(prefix ${root}/installed)
  if(EXISTS ${prefix}/.dz-built)
    set(${name}_PREFIX ${prefix} PARENT_SCOPE)
    return()
  endif()

  set(dsc ${DZ_DEBIAN_SOURCES}/${source}_${file_version}.dsc)
  if(NOT EXISTS ${dsc})
    message(STATUS "Fetching the Debian source package ${source} ${version}")
    file(MAKE_DIRECTORY ${DZ_DEBIAN_SOURCES})
    execute_process(COMMAND apt-get source --download-only ${source}=${version}
                    WORKING_DIRECTORY ${DZ_DEBIAN_SOURCES}
                    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
    if(failed OR NOT EXISTS ${dsc})
      dz_part_left_out("${name} for Windows left out: cannot fetch the source package "
                       "${source} ${version} (apt needs a deb-src line; scripts/common.sh adds "
                       "one), nor is it in DZ_DEBIAN_SOURCES (${DZ_DEBIAN_SOURCES}):\n${output}")
      return()
    endif()
  endif()

  message(STATUS "Cross-building ${source} ${version} from its Debian source")
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  execute_process(COMMAND dpkg-source --no-check -x ${dsc} ${root}/source
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
  # Debian's TagLib takes utfcpp from its own package, which has no build for
  # the target; the copy in TagLib's source serves in its place.
  if(EXISTS ${root}/source/3rdparty/utf8-cpp)
    file(COPY ${root}/source/3rdparty/utf8-cpp/ DESTINATION ${root}/include/utf8)
  endif()
  if(NOT failed)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -S ${root}/source -B ${root}/build -G ${CMAKE_GENERATOR}
              -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
              -DCMAKE_INSTALL_PREFIX=${prefix} -DCMAKE_INSTALL_LIBDIR=lib
              -DCMAKE_CXX_FLAGS=-I${root}/include -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF
              ${ARGN}
      OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
  endif()
  if(NOT failed)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${root}/build --target install
                    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
  endif()
  if(failed)
    message(FATAL_ERROR "Cross-building ${source} ${version} failed:\n${output}")
  endif()
  file(TOUCH ${prefix}/.dz-built)
  set(${name}_PREFIX ${prefix} PARENT_SCOPE)
endfunction()

# What hvxhost reads with libsndfile is AIFF, PCM and the codecs it has
# inside: FLAC, Ogg, Opus and MPEG, from libraries of their own, are left out.
dz_debian_library(SNDFILE libsndfile1-dev
  -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF
  -DBUILD_REGTEST=OFF -DENABLE_CPACK=OFF -DENABLE_PACKAGE_CONFIG=OFF
  -DINSTALL_PKGCONFIG_MODULE=OFF -DINSTALL_MANPAGES=OFF)
if(SNDFILE_PREFIX)
  # Named as pkg-config names it on Linux, so that every part links it alike.
  add_library(PkgConfig::SNDFILE STATIC IMPORTED GLOBAL)
  set_target_properties(PkgConfig::SNDFILE PROPERTIES
    IMPORTED_LOCATION ${SNDFILE_PREFIX}/lib/libsndfile.a
    INTERFACE_INCLUDE_DIRECTORIES ${SNDFILE_PREFIX}/include)
  set(SNDFILE_FOUND TRUE)
endif()

# TagLib without zlib, which only compressed ID3v2 frames need, and without
# its C bindings.
dz_debian_library(TAGLIB libtag1-dev -DWITH_ZLIB=OFF -DBUILD_BINDINGS=OFF -DBUILD_EXAMPLES=OFF)
if(TAGLIB_PREFIX)
  add_library(PkgConfig::TAGLIB STATIC IMPORTED GLOBAL)
  set_target_properties(PkgConfig::TAGLIB PROPERTIES
    IMPORTED_LOCATION ${TAGLIB_PREFIX}/lib/libtag.a
    INTERFACE_INCLUDE_DIRECTORIES ${TAGLIB_PREFIX}/include/taglib
    INTERFACE_COMPILE_DEFINITIONS TAGLIB_STATIC)
  set(TAGLIB_INCLUDE_DIRS ${TAGLIB_PREFIX}/include/taglib)
  set(TAGLIB_FOUND TRUE)
endif()
