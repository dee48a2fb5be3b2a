# Shared build helpers. Every subsystem folder is one static library made of the
# sources below it (its tests/ folder excepted); tests are GoogleTest executables.

set(VELTORUN_WARNINGS -Wall -Wextra)

# veltorun_add_library(NAME [DEPS targets...] [EXCLUDE regex...])
function(veltorun_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER sources EXCLUDE REGEX "/tests/")
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    # A folder that has only headers so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VELTORUN_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# veltorun_resolve_every_symbol(MODULE): a loadable module is linked with every
# symbol resolved, so that nothing may come from the program that loads it. The
# instrumented builds leave the sanitizer runtime to the program (clang links it
# into the executable only), so there the check is off.
function(veltorun_resolve_every_symbol name)
  if(NOT VELTORUN_SANITIZE AND NOT VELTORUN_TSAN AND NOT VELTORUN_FUZZ)
    target_link_options(${name} PRIVATE -Wl,-z,defs)
  endif()
endfunction()

# Every test has a time limit, so that a hang fails quickly instead of holding
# the run: VELTORUN_TEST_TIMEOUT seconds unless the test names a longer one.
# The sanitizer builds run several times slower and scale every limit.
set(VELTORUN_TEST_TIMEOUT 60)
if(VELTORUN_TSAN)
  set(VELTORUN_TEST_TIME_SCALE 5)
elseif(VELTORUN_SANITIZE)
  set(VELTORUN_TEST_TIME_SCALE 3)
else()
  set(VELTORUN_TEST_TIME_SCALE 1)
endif()

# The tests' own code is built for a quick build rather than for speed: a test
# file, its assertions expanded, takes several times longer than a source of
# the program to optimise fully, and at -O1 builds in about half the time. The
# program's libraries that the tests run keep the build type's optimisation.
set(VELTORUN_TEST_CODE_OPTIONS $<$<CONFIG:Release>:-O1>)
if(VELTORUN_SANITIZE)
  # In the sanitizer build the undefined-behaviour checks that guard every
  # memory access (null, alignment, object size, bounds, pointer overflow,
  # dynamic type) double the time a test file takes to build. The program's
  # libraries keep all of them; the tests' own code keeps the address and
  # leak checks and the rest of the undefined-behaviour checks.
  list(APPEND VELTORUN_TEST_CODE_OPTIONS
    -fno-sanitize=null,alignment,object-size,bounds,pointer-overflow,vptr)
endif()

# Test executables build their files in batches (a unity build). Off, every
# test file is an object of its own: quicker to rebuild while working on one.
option(VELTORUN_UNITY_TESTS "Build each test executable's files in batches of eight" ON)

# The tests whose code starts threads, run again by the ThreadSanitizer pass.
if(NOT TARGET veltorun_threaded_tests)
  add_custom_target(veltorun_threaded_tests)
endif()

# veltorun_add_test(NAME LIBS targets... [SOURCES files...] [TIMEOUT seconds] [THREADS])
# Without SOURCES, every .cpp in the folder's tests/ is compiled in. THREADS
# marks an executable whose code starts threads: it is labelled `threads`
# and built by the ThreadSanitizer pass.
function(veltorun_add_test name)
  if(NOT VELTORUN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "THREADS" "TIMEOUT" "LIBS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  endif()
  if(NOT ARG_SOURCES)
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${VELTORUN_TEST_TIMEOUT})
  endif()
  math(EXPR timeout "${ARG_TIMEOUT} * ${VELTORUN_TEST_TIME_SCALE}")
  set(labels unit)
  if(ARG_THREADS)
    set(labels threads)
    add_dependencies(veltorun_threaded_tests ${name})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VELTORUN_WARNINGS} ${VELTORUN_TEST_CODE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # GoogleTest's header costs about as much to parse as a test file itself:
  # parsed once per executable, it takes a large share off every build.
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h>)
  if(VELTORUN_UNITY_TESTS)
    # The test files of one executable instantiate the same templates
    # (GoogleTest's matchers, the std containers, our own headers) again in
    # every object; compiled eight to an object they build in under half the
    # time. Names a test file keeps to itself (anonymous namespaces, statics,
    # macros, using-directives) therefore have to be distinct within its
    # executable.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # GCC takes the batched files for headers and warns where a test at file
    # scope derives from a fixture in the file's anonymous namespace, as it
    # never does for a test file built on its own.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    PROPERTIES
      TIMEOUT ${timeout}
      LABELS ${labels}
      ENVIRONMENT
      "VELTORUN_HEADLESS=1;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;VELTORUN_BUILD_DIR=${CMAKE_BINARY_DIR};VELTORUN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
