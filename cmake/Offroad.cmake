# offroad_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A static library of the engine or the game, with the repository root as include root.
function(offroad_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${OFFROAD_ROOT})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE offroad_warnings ${A_PRIVATE_DEPS})
endfunction()

# offroad_test(NAME LABEL unit|gpu|e2e SOURCES ... [DEPS ...] [ENV ...])
# One GoogleTest executable, discovered at ctest time (so a crash during discovery cannot
# delete the binary), labelled for `ctest -L`.
function(offroad_test name)
  cmake_parse_arguments(A "" "LABEL;TIMEOUT" "SOURCES;DEPS;ENV" ${ARGN})
  if(NOT A_LABEL)
    set(A_LABEL unit)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest_main GTest::gmock offroad_warnings)
  target_include_directories(${name} PRIVATE ${OFFROAD_ROOT})
  set(env "OFFROAD_ROOT=${OFFROAD_ROOT}" "OFFROAD_CONTENT=${OFFROAD_CONTENT_OUT}" "ALSOFT_DRIVERS=null"
          "MESA_SHADER_CACHE_DISABLE=true" ${A_ENV})
  if(A_LABEL STREQUAL "gpu")
    list(APPEND env "LP_NUM_THREADS=2")
  endif()
  # Processes that drive Mesa's software rasteriser keep its worker threads alive at exit, and
  # the leak checker's stop-the-world then crashes now and again ("Tracer caught signal 11")
  # after every test passed. Leaks are checked in the unit tests; address and undefined-behaviour
  # checks stay on everywhere.
  if(A_LABEL STREQUAL "gpu" OR A_LABEL STREQUAL "e2e")
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0")
  endif()
  # gtest_discover_tests (CMake 3.25) splits a multi-valued ENVIRONMENT into separate property
  # names, keeping only the first variable; so the environment is set by a file that ctest reads
  # after the discovered tests, where the whole list stays one bracketed value.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${A_LABEL} TIMEOUT ${A_TIMEOUT})
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_env.cmake)
  file(WRITE ${env_file}
    "if(DEFINED ${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()

# offroad_bench(NAME SOURCES ... [DEPS ...])
function(offroad_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark offroad_warnings)
  target_include_directories(${name} PRIVATE ${OFFROAD_ROOT})
endfunction()
