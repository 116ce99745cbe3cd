# Writes OUTPUT, a header naming the build by what decides its cut points: a hash of the
# sources of the board, the rules, the search, the counts, the estimates and the parts' plan,
# the same for the same sources on every machine. Rewritten only when it changes.
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/board/*"
  "${SOURCE_DIR}/src/rules/*" "${SOURCE_DIR}/src/search/*" "${SOURCE_DIR}/src/count/*"
  "${SOURCE_DIR}/src/estimate/*" "${SOURCE_DIR}/src/parts/*")
list(SORT sources)
set(all "")
foreach(source IN LISTS sources)
  file(SHA256 "${SOURCE_DIR}/${source}" digest)
  string(APPEND all "${source} ${digest}\n")
endforeach()
string(SHA256 digest "${all}")
string(SUBSTRING "${digest}" 0 12 id)
set(text "#define PLACEMENTS_CUTS \"${id}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
