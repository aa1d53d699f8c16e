# How the Windows build lays out its programs and DLLs, for their start:
# under Wine a start reads in every section of the image that it cannot map,
# and so all of them where sections do not start on a page in the file.
#
# Sections start on a page in the file as in memory, so that Wine maps them
# (some 2 ms a start of hvxhost.exe).
add_link_options(-Wl,--file-alignment,4096)
# The debug information is kept in NAME.debug beside each program and DLL,
# split off as it is linked, which gdb finds through the link the image
# keeps to it: in the image it was some 70 MB for hvxhost.exe, read at every
# start, some 40 ms.
foreach(rule CMAKE_CXX_LINK_EXECUTABLE CMAKE_CXX_CREATE_SHARED_LIBRARY
             CMAKE_CXX_CREATE_SHARED_MODULE)
  string(APPEND ${rule}
    " && ${CMAKE_OBJCOPY} --only-keep-debug <TARGET> <TARGET>.debug"
    " && ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=<TARGET>.debug <TARGET>")
endforeach()
