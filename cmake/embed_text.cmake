# Writes OUTPUT, a C++ source that defines each of NAMES as a char array
# holding the bytes of the file at the same place in FILES, and a final NUL.
# Run by the build: cmake -DOUTPUT=... -DHEADER=... -DNAMES=a,b -DFILES=x,y
# -P embed_text.cmake
string(REPLACE "," ";" NAMES "${NAMES}")
string(REPLACE "," ";" FILES "${FILES}")
list(LENGTH NAMES count)
math(EXPR last "${count} - 1")
set(text "// Written by the build from the page's sources; not to be edited.\n")
string(APPEND text "#include \"${HEADER}\"\n\nnamespace hvxhost {\n")
foreach(i RANGE ${last})
  list(GET NAMES ${i} name)
  list(GET FILES ${i} file)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(REGEX REPLACE "(([^,]*,){32})" "\\1\n" bytes "${bytes}")
  string(APPEND text "\nextern const char ${name}[] = {\n${bytes}'\\0'};\n")
endforeach()
string(APPEND text "\n}  // namespace hvxhost\n")
file(WRITE ${OUTPUT}.new "${text}")
file(RENAME ${OUTPUT}.new ${OUTPUT})
