# Installs the build into a fresh prefix and checks what a user gets: the program in bin/,
# its manual page in share/man/man1/, the page rendering without a single warning, and the
# installed program naming the project's version, in the page's footer as well.
# Run by ctest as: cmake -DBUILD_DIR=... -DPREFIX=... -DVERSION=... -P install_test.cmake
foreach(name BUILD_DIR PREFIX VERSION)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "${name} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()

set(program "${PREFIX}/bin/placements")
set(page "${PREFIX}/share/man/man1/placements.1")
foreach(file "${program}" "${page}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

execute_process(COMMAND groff -man -Tutf8 -ww -z "${page}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff -man -Tutf8 -ww -z ${page} (status ${status}):\n${warnings}")
endif()

execute_process(COMMAND "${program}" --version RESULT_VARIABLE status OUTPUT_VARIABLE version
                ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR NOT version MATCHES "^placements ${VERSION} \\(cuts [0-9a-f]+\\)\n$")
  message(FATAL_ERROR "${program} --version (status ${status}): '${version}' '${output}'")
endif()

file(STRINGS "${page}" title REGEX "^\\.TH ")
if(NOT title MATCHES "\"placements ${VERSION}\"")
  message(FATAL_ERROR "the manual page's title names another version: ${title}")
endif()
