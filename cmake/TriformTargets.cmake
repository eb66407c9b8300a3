# Common settings for every target of ours.
function(triform_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter
    -Wno-missing-field-initializers)
  if(TRIFORM_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# triform_library(name SOURCES ... DEPS ...): a static library of one engine or game module.
function(triform_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  triform_defaults(${name})
endfunction()

# triform_test(name SOURCES ... DEPS ...): one GoogleTest executable, its tests listed in CTest.
function(triform_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    TRIFORM_CONTENT_DIR="${TRIFORM_SOURCE_CONTENT_DIR}"
    TRIFORM_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  triform_defaults(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(props TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  # CTest keys a test's properties by its name: a long variant built from the same source as a
  # fast one would lend the fast one its label and timeout (and "-LE long" would drop it), so
  # long variants' tests carry a prefix.
  set(prefix "")
  if(ARG_LABELS MATCHES "long")
    set(prefix "long.")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${prefix}" PROPERTIES ${props})
endfunction()
