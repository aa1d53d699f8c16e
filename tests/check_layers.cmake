# Every #include "..." of the tree points down: a folder includes its own files
# and those of the layers it stands on, never one above or beside it.
# Sub-folders belong to their top folder. Run with -DROOT=<source folder>.

# The plug-in, from the ground floor up; audio and trim stand side by side.
set(allowed_host "")
set(allowed_aiff host)
set(allowed_audio host aiff)
set(allowed_trim host aiff)
set(allowed_plugin host aiff audio trim)
set(allowed_entry host aiff audio trim plugin)
# Around it: the stand-in implements host/; the host side (driver) and hvxhost
# above it reach the stand-in only through its control interface; hvxhost
# reads headers with aiff/.
set(allowed_hostsim host control)
set(allowed_driver host control)
set(allowed_tools host aiff driver control)
# On top, and never included by anything below them; the stand-in's inner
# parts are tested through the host/ interfaces it implements.
set(allowed_tests host aiff audio trim plugin entry control driver tools tests bench fuzz)
set(allowed_bench ${allowed_tests})
set(allowed_fuzz ${allowed_tests})

set(folders host aiff audio trim plugin entry hostsim driver tools tests bench fuzz)

# The layer an included path belongs to: its top folder, but the stand-in's
# control interface is a layer of its own.
function(layer_of path out)
  if(path STREQUAL "hostsim/hostsim_control.h")
    set(${out} control PARENT_SCOPE)
  else()
    string(REGEX REPLACE "/.*" "" top "${path}")
    set(${out} ${top} PARENT_SCOPE)
  endif()
endfunction()

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -P check_layers.cmake")
endif()

set(faults "")
set(scanned 0)
foreach(folder ${folders})
  file(GLOB_RECURSE sources RELATIVE ${ROOT}
       ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.rc)
  foreach(source ${sources})
    math(EXPR scanned "${scanned} + 1")
    file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
        continue()  # the rest of a line that held a ';'
      endif()
      set(included "${CMAKE_MATCH_1}")
      layer_of("${included}" layer)
      if(layer STREQUAL folder)
        continue()
      endif()
      list(FIND folders ${layer} known)
      if(NOT layer STREQUAL "control" AND known EQUAL -1)
        list(APPEND faults "${source}: #include \"${included}\" does not name its folder from the root")
        continue()
      endif()
      list(FIND allowed_${folder} ${layer} found)
      if(found EQUAL -1)
        list(APPEND faults "${source}: #include \"${included}\" reaches ${layer}/, which ${folder}/ must not include")
      endif()
    endforeach()
  endforeach()
endforeach()

# hvxhost's feature folders, the ground first, as tools/CMakeLists.txt lists
# them (-DHVXHOST_FOLDERS=a,b,...): each includes from itself and those
# before it; main.cpp, beside them, from any.
string(REPLACE "," ";" hvxhost_folders "${HVXHOST_FOLDERS}")
if(hvxhost_folders)
  file(GLOB_RECURSE sources RELATIVE ${ROOT}/tools/hvxhost
       ${ROOT}/tools/hvxhost/*.h ${ROOT}/tools/hvxhost/*.cpp)
  foreach(source ${sources})
    if(NOT source MATCHES "/")
      continue()
    endif()
    string(REGEX REPLACE "/.*" "" folder "${source}")
    list(FIND hvxhost_folders ${folder} level)
    if(level EQUAL -1)
      list(APPEND faults "tools/hvxhost/${source}: ${folder}/ is no feature folder of tools/CMakeLists.txt")
      continue()
    endif()
    file(STRINGS ${ROOT}/tools/hvxhost/${source} lines
         REGEX "^[ \t]*#[ \t]*include[ \t]*\"tools/hvxhost/[^/\"]*/")
    foreach(line ${lines})
      string(REGEX REPLACE "^[^\"]*\"tools/hvxhost/([^/\"]*)/.*" "\\1" included "${line}")
      list(FIND hvxhost_folders ${included} includedLevel)
      if(includedLevel GREATER level)
        list(APPEND faults "tools/hvxhost/${source}: includes from ${included}/, which stands above ${folder}/")
      endif()
    endforeach()
  endforeach()
endif()

if(scanned EQUAL 0)
  message(FATAL_ERROR "no sources found under ${ROOT}")
endif()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes against the layers:\n  ${text}")
endif()
message(STATUS "${scanned} files, every include points down")
