# A library made of every .cpp below DIR (recursively).
function(tovina_library name dir)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(_src)
    add_library(${name} STATIC ${_src})
  else()
    add_library(${name} INTERFACE)
  endif()
  get_target_property(_type ${name} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  else()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

include(GoogleTest)

# A GoogleTest executable made of every .cpp in DIR. Each of its tests is a CTest test of its own,
# named NAME.Suite.Test, so a failure names its test and CTest spreads one binary's tests over
# its jobs. The list is read from the binary after each build.
function(tovina_test name dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # The generated pack and the sources, compiled in (tests/support/pack.h): a binary finds them
  # run alone as under CTest.
  target_compile_definitions(${name} PRIVATE TOVINA_PACK_ROOT="${TOVINA_PACK_DIR}"
                                             TOVINA_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
  if(TOVINA_SANITIZE)
    # One process per test: without position independence an instrumented binary starts without
    # relocating its data first, which takes about a third off the sanitizer run.
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX ${name}.
    EXTRA_ARGS --gtest_brief=1
    DISCOVERY_TIMEOUT 120)
  # The environment of every discovered test. (The PROPERTIES option of this CMake's
  # gtest_discover_tests splits a value at its semicolons, so it is set once the list is read.)
  set(_env "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
  set(_env_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${_env_file}
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${_env}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_env_file})
endfunction()
