# Writes OUT with the git describe of SOURCE_DIR (FALLBACK outside a git
# tree); the file is left alone when it would not change, so an unchanged
# tree rebuilds nothing.
execute_process(COMMAND git -C "${SOURCE_DIR}" describe --always --dirty --tags
                OUTPUT_VARIABLE describe OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE result ERROR_QUIET)
if(NOT result EQUAL 0 OR describe STREQUAL "")
  set(describe "${FALLBACK}")
endif()
string(REPLACE "\\" "\\\\" describe "${describe}")
string(REPLACE "\"" "\\\"" describe "${describe}")
set(text "// Written by the build (cmake/build_describe.cmake).\n#include \"session/build_describe.h\"\n\nconst char* satchel::BuildDescribe() { return \"${describe}\"; }\n")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
