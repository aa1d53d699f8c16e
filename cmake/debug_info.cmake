# Under Wine a program's start reads every section of its image, its debug
# information too: some 70 MB and 35 ms for hvxhost.exe, twice what the rest
# of a one-file command costs. So on Windows each program and DLL keeps its
# debug information in NAME.debug beside it, split off as it is linked, which
# gdb finds through the link the image keeps to it.
foreach(rule CMAKE_CXX_LINK_EXECUTABLE CMAKE_CXX_CREATE_SHARED_LIBRARY
             CMAKE_CXX_CREATE_SHARED_MODULE)
  string(APPEND ${rule}
    " && ${CMAKE_OBJCOPY} --only-keep-debug <TARGET> <TARGET>.debug"
    " && ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=<TARGET>.debug <TARGET>")
endforeach()
