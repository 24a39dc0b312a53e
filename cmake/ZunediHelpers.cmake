# Small helpers so that each folder lists only its sources.

# zunedi_add_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
function(zunedi_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zunedi_add_library(${name}): unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# zunedi_add_test(<name> SOURCES ... [LIBS ...] [CLI])
# CLI: the test drives zunedi-cli (its path is ZUNEDI_CLI_PATH).
# Every test runs with the offscreen platform and its own home folders and
# password key, so no test touches the developer's own settings.
function(zunedi_add_test name)
  cmake_parse_arguments(ARG "CLI" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zunedi_add_test(${name}): unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    ZUNEDI_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    ZUNEDI_TEST_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    ZUNEDI_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}/tests"
    ZUNEDI_CLI_PATH="$<TARGET_FILE:zunedi-cli>")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;ZUNEDI_KEY_FILE=${CMAKE_CURRENT_BINARY_DIR}/${name}-home/key;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}-home/config;XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}-home/data;ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1"
    TIMEOUT 600)
  if(ARG_CLI)
    add_dependencies(${name} zunedi-cli)
  endif()
endfunction()
