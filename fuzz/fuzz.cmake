# The libFuzzer targets of fuzz/, built with clang beside the program when
# clang is installed (tools/setup.sh installs it). ctest replays each
# target's committed corpus, so that the suite's verdict never depends on a
# random seed; `make fuzz` explores with new random inputs.
find_program(COURSESHELL_CLANGXX NAMES clang++ clang++-14)
option(COURSESHELL_FUZZ "Build the libFuzzer targets with clang++ and replay their corpus in the tests" ON)

if(COURSESHELL_FUZZ AND COURSESHELL_CLANGXX)
  include(ExternalProject)
  set(FUZZ_BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz)
  ExternalProject_Add(fuzzers
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/fuzz
    BINARY_DIR ${FUZZ_BINARY_DIR}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${COURSESHELL_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)
  foreach(t connection_string cint jet_reader zoom_text gift_reader moodle_xml_reader)
    set(seeds)
    # The public Jet files kept beside the repository seed the reader too.
    if(t STREQUAL jet_reader)
      set(seeds ${JET4_TESTDATA_DIR})
    endif()
    add_test(NAME fuzz_${t}
      COMMAND bash ${CMAKE_SOURCE_DIR}/tools/fuzz.sh --replay ${FUZZ_BINARY_DIR} ${t} ${seeds})
    set_tests_properties(fuzz_${t} PROPERTIES TIMEOUT 300 ENVIRONMENT "LC_ALL=C.UTF-8")
  endforeach()
elseif(COURSESHELL_FUZZ)
  message(STATUS "clang++ not found: the fuzz targets are not built (make setup installs clang)")
endif()
