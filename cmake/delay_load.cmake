# dz_link_delay_loaded(TARGET SCOPE LIBRARY...): TARGET links the system
# DLLs named (mingw import libraries, as "gdiplus") so that each is loaded on
# the first call into it rather than when the program starts. The delay-load
# library is made from the import library's own list of names.
function(dz_link_delay_loaded target scope)
  foreach(library ${ARGN})
    find_library(DZ_IMPORT_${library} ${library} REQUIRED)
    set(delay ${CMAKE_CURRENT_BINARY_DIR}/delay_load/lib${library}_delay.a)
    if(NOT EXISTS ${delay} OR ${DZ_IMPORT_${library}} IS_NEWER_THAN ${delay})
      execute_process(COMMAND ${CMAKE_NM} ${DZ_IMPORT_${library}} OUTPUT_VARIABLE symbols
                      COMMAND_ERROR_IS_FATAL ANY)
      string(REGEX MATCHALL " I __imp_[A-Za-z0-9_@]+" imports "${symbols}")
      list(TRANSFORM imports REPLACE " I __imp_" "")
      list(REMOVE_DUPLICATES imports)
      list(JOIN imports "\n" exports)
      set(def ${CMAKE_CURRENT_BINARY_DIR}/delay_load/${library}.def)
      file(WRITE ${def} "LIBRARY ${library}.dll\nEXPORTS\n${exports}\n")
      execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --dllname ${library}.dll
                              --output-delaylib ${delay} COMMAND_ERROR_IS_FATAL ANY)
    endif()
    target_link_libraries(${target} ${scope} ${delay})
  endforeach()
  # The loader the delay-load libraries call, after them on the link line.
  target_link_libraries(${target} ${scope} delayimp)
endfunction()
