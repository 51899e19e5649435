# Small helpers shared by every folder's CMakeLists.

# tavlin_add_library(<folder> SOURCES ... [LIBS ...])
# Declares the static library tavlin_<folder> with src/ as include root.
function(tavlin_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(tavlin_${name} STATIC ${ARG_SOURCES})
  target_include_directories(tavlin_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(tavlin_${name} PUBLIC ${ARG_LIBS})
endfunction()

# tavlin_add_test(<name> SOURCES ... [LIBS ...])
# One Qt Test executable, registered with CTest, run offscreen and with
# the fixture folder known as TAVLIN_TEST_DATA. Its settings folder is one of
# its own in the build tree, so that what a test remembers (dialog folders)
# never reaches the user's settings nor another test.
function(tavlin_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    TAVLIN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    TAVLIN_BUILD_DIR="${PROJECT_BINARY_DIR}"
    QT_TESTCASE_BUILDDIR="${CMAKE_CURRENT_BINARY_DIR}"
    QT_TESTCASE_SOURCEDIR="${CMAKE_CURRENT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}-config"
    TIMEOUT 300)
endfunction()
