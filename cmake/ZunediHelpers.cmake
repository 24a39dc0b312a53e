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

# zunedi_add_test(<name> SOURCES ... [LIBS ...] [CLI] [LOCALE <locale>])
# CLI: the test drives zunedi-cli (its path is ZUNEDI_CLI_PATH).
# LOCALE: the system locale the test expects (ZUNEDI_TESTE_LOCALE); a test
# sets it for itself on Linux, while under Wine it is Windows' user locale.
# Every test runs with the offscreen platform and its own home folders and
# password key, so no test touches the developer's own settings.
function(zunedi_add_test name)
  cmake_parse_arguments(ARG "CLI" "LOCALE" "SOURCES;LIBS" ${ARGN})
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
  if(ARG_LOCALE)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "ZUNEDI_TESTE_LOCALE=${ARG_LOCALE}")
  endif()
  if(ARG_CLI)
    add_dependencies(${name} zunedi-cli)
  endif()
endfunction()

# zunedi_add_layer(<name> FOLDERS <dir> ... [USES <folder> ...] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A library of src/core for the folders FOLDERS (each lists its sources with
# target_sources). Its sources may include only their own folders and those
# of the layers it USES (folders of src/core): the build checks every include
# whenever a source of those folders changes, so an include of a higher
# layer, of gui/ or of apps/ fails the build; and it links only the layers it
# uses, so a call into a higher one fails to link.
function(zunedi_add_layer name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;USES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zunedi_add_layer(${name}): unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  set(sources)
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/src/core/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/src/core/${folder}/*.h)
    list(APPEND sources ${found})
  endforeach()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.layers)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DFOLDERS=${ARG_FOLDERS}" "-DUSES=${ARG_USES}" "-DSOURCES=${sources}"
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/ZunediLayers.cmake
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/ZunediLayers.cmake
    COMMENT "Checking the includes of ${name}"
    VERBATIM)
  add_custom_target(${name}_layers DEPENDS ${stamp})
  add_library(${name} STATIC)
  add_dependencies(${name} ${name}_layers)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()
