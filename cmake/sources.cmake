# Sources of the given folders; files ending in _windows.cpp (or, for tests,
# _windows_test.cpp) build only for Windows, files ending in _posix.cpp or
# _posix_test.cpp only elsewhere.
function(platform_sources out)
  set(files "")
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  if(WIN32)
    list(FILTER files EXCLUDE REGEX "_posix(_test)?\\.cpp$")
  else()
    list(FILTER files EXCLUDE REGEX "_windows(_test)?\\.cpp$")
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The plug-in exports xImportEntry and nothing else, and leaves no symbol
# unresolved at link time.
function(plugin_export_only_entry target)
  if(WIN32)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/plugin.def)
  else()
    target_link_options(${target} PRIVATE
      -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/plugin.map -Wl,-z,defs)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/plugin.map)
  endif()
endfunction()

# The Windows library carries its resources and a version resource in its
# resource section; elsewhere the load-time entry hands them to the module.
function(plugin_resources target)
  if(WIN32)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/plugin/resources.rc)
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/plugin/resources.rc APPEND PROPERTY COMPILE_DEFINITIONS
      DZ_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
      DZ_VERSION_MINOR=${PROJECT_VERSION_MINOR}
      DZ_VERSION_PATCH=${PROJECT_VERSION_PATCH}
      DZ_VERSION_STRING=${PROJECT_VERSION})
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/plugin/resources.rc APPEND PROPERTY OBJECT_DEPENDS
      ${PROJECT_SOURCE_DIR}/plugin/resources.h)
  endif()
endfunction()
