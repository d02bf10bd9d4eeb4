# Small helpers so that adding a library, a test suite or a benchmark is one line.

# add_tovramere_library(name [SOURCES file ...] [QT Core Gui ...] [DEPS lib ...] [PRIVATE lib ...])
# Every .cpp/.h in the calling folder (recursively) belongs to the library, unless SOURCES names
# them. QT and DEPS are public (the library's headers include them); PRIVATE takes Qt components
# (Qt6::X) and libraries that only its sources use.
function(add_tovramere_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;QT;DEPS;PRIVATE" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  add_library(${name} STATIC ${sources})
  # Each library's include root holds only its own folder (a link to it, under the name its headers
  # are included by), so a library finds the headers of exactly the libraries it links: an include
  # of a library above it fails to compile, however it is spelled.
  # The product's libraries are included from src/ ("desk/…"), the developer tools' from the top
  # ("tools/capture/…").
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  if(folder MATCHES "^\\.\\.")
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(root ${CMAKE_BINARY_DIR}/include_roots/${name})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${name} PUBLIC ${root})
  foreach(component IN LISTS ARG_QT)
    target_link_libraries(${name} PUBLIC Qt6::${component})
  endforeach()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_link_libraries(${name} PRIVATE ${ARG_PRIVATE})
endfunction()

# add_tovramere_test(name [GLOB] [SOURCES ...] [LIBS ...] [LABELS unit|widget|data|xvfb] [WIDGETS]
#                    [TIMING regex ...])
# GLOB takes every .cpp of the calling folder. WIDGETS links the QApplication main,
# otherwise a QCoreApplication main is used. Tests get the resource and fixture folders.
# The tests of one display (label xvfb) share its keyboard focus and active window: they hold the
# lock "x_display", one at a time. TIMING names (as regular expressions over "Suite.Test") the tests
# that measure real time; they get the label "timing" and the lock "timing", so that none of them
# runs beside another, and the test command runs them apart from the busy part of the suite.
function(add_tovramere_test name)
  cmake_parse_arguments(ARG "GLOB;WIDGETS" "" "SOURCES;LIBS;LABELS;TIMING" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(ARG_GLOB)
    file(GLOB globbed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(APPEND sources ${globbed})
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(ARG_WIDGETS)
    target_link_libraries(${name} PRIVATE test_support_widgets)
  else()
    target_link_libraries(${name} PRIVATE test_support_core)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  add_dependencies(${name} tovramere_resources)
  set(env "TOVRAMERE_RESOURCES=${TOVRAMERE_RESOURCE_DIR}"
          "TOVRAMERE_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures"
          "TOVRAMERE_ARTIFACTS=${CMAKE_BINARY_DIR}/artifacts"
          "TOVRAMERE_BINARY_DIR=${CMAKE_BINARY_DIR}")
  if(SANITIZE)
    list(APPEND env "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizer/lsan.supp")
  endif()
  if("widget" IN_LIST ARG_LABELS OR ARG_WIDGETS AND NOT "xvfb" IN_LIST ARG_LABELS)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${ARG_LABELS}")
  # The environment is set after discovery from a file of our own: a list passed through
  # gtest_discover_tests loses its separators and only the first variable would be applied.
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  set(script "if(DEFINED ${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${env}\")\n")
  if("xvfb" IN_LIST ARG_LABELS)
    string(APPEND script "  set_tests_properties(\${${name}_TESTS} PROPERTIES RESOURCE_LOCK x_display)\n")
  endif()
  if(ARG_TIMING)
    list(JOIN ARG_TIMING "|" timing)
    string(APPEND script
      "  foreach(test IN LISTS ${name}_TESTS)\n"
      "    if(test MATCHES \"^(${timing})\")\n"
      "      set_tests_properties(\${test} PROPERTIES LABELS \"${ARG_LABELS};timing\" RESOURCE_LOCK timing)\n"
      "    endif()\n"
      "  endforeach()\n")
  endif()
  string(APPEND script "endif()\n")
  file(WRITE ${env_file} "${script}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()

# add_tovramere_benchmark(name SOURCES ... LIBS ...)
function(add_tovramere_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark bench_support)
  target_compile_definitions(${name} PRIVATE
    TOVRAMERE_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    TOVRAMERE_RESOURCE_DIR="${TOVRAMERE_RESOURCE_DIR}")
endfunction()

# add_tovramere_fuzzer(name SOURCES ... LIBS ...): a libFuzzer target (TOVRAMERE_FUZZ builds only).
function(add_tovramere_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()
