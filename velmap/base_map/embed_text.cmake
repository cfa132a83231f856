# Writes the text of INPUT into OUTPUT as a C++ string_view named NAME, in
# raw string pieces small enough for any compiler.
file(READ "${INPUT}" text)
string(LENGTH "${text}" length)
set(code "// Made from ${INPUT} at build time; do not edit.\n#include <string_view>\n\nextern const std::string_view ${NAME};\nconst std::string_view ${NAME} =\n")
set(at 0)
while(at LESS length)
  string(SUBSTRING "${text}" ${at} 30000 piece)
  string(APPEND code "R\"velmap(${piece})velmap\"\n")
  math(EXPR at "${at} + 30000")
endwhile()
string(APPEND code "    \"\";\n")
file(WRITE "${OUTPUT}" "${code}")
