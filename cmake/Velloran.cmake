# Shared build settings and helpers for every folder of the suite.

add_compile_options(-Wall -Wextra -Wpedantic)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fno-strict-aliasing)
endif()

# How much debug information the objects carry, over the build type's own -g: 0 none (CI's
# test build, whose package is stripped), 1 line tables only, which is all a sanitizer report
# names its lines from, at about two thirds of the compile time of -g. Empty keeps the build
# type's.
set(VELLORAN_DEBUG_INFO "" CACHE STRING "Debug information level 0-3 over the build type's; empty keeps it")
if(VELLORAN_DEBUG_INFO MATCHES "^[0-3]$")
  # Compile options follow the build type's flags on the command line, so this -g wins.
  add_compile_options(-g${VELLORAN_DEBUG_INFO})
elseif(NOT VELLORAN_DEBUG_INFO STREQUAL "")
  message(FATAL_ERROR "VELLORAN_DEBUG_INFO is 0, 1, 2, 3 or empty, not '${VELLORAN_DEBUG_INFO}'")
endif()

# Compiles go through ccache when the machine has it. A clone in another folder hits the same
# entries: paths under the clone's top are hashed relative to it and the build folder is left
# out of the hash, so CI's fresh clone reads what the session's own run filled. The suite keeps
# a cache of its own, sized for its four trees over a few commits (the README's,
# AddressSanitizer, ThreadSanitizer, fuzz: 0.55 GB a commit), so another project's smaller limit
# never evicts it.
option(VELLORAN_CCACHE "Compile through ccache when it is installed" ON)
set(_ccache_dir_default "$ENV{HOME}/.cache/velloran/ccache")
if(DEFINED ENV{CCACHE_DIR})
  set(_ccache_dir_default "$ENV{CCACHE_DIR}")
endif()
set(VELLORAN_CCACHE_DIR "${_ccache_dir_default}" CACHE PATH "The compiler cache's folder")
set(VELLORAN_CCACHE_MAXSIZE "4G" CACHE STRING "The compiler cache's size limit")
if(VELLORAN_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT CMAKE_C_COMPILER_LAUNCHER)
  find_program(VELLORAN_CCACHE_PROGRAM ccache)
  if(VELLORAN_CCACHE_PROGRAM)
    set(_launcher ${CMAKE_COMMAND} -E env CCACHE_DIR=${VELLORAN_CCACHE_DIR}
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${VELLORAN_CCACHE_MAXSIZE}
      ${VELLORAN_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
  endif()
endif()

option(VELLORAN_TSAN "Build with ThreadSanitizer (for the threaded tests and the windows that start threads)" OFF)

# lld links in about half the CPU time of the default linker, and a sanitizer tree links some
# two hundred programs and modules. Off by default: the package is linked as Debian links it.
option(VELLORAN_LLD "Link with lld (ld.lld must be installed)" OFF)
if(VELLORAN_LLD)
  find_program(VELLORAN_LLD_PROGRAM ld.lld REQUIRED)
  add_link_options(-fuse-ld=lld)
endif()

# Every sanitizer report ends the program with an error: a report that is only printed
# lets a run pass. g++ leaves float-to-int overflow out of "undefined"; it is named here.
# VELLORAN_SANITIZER_FLAGS: also what a program built outside CMake against this tree needs.
if(VELLORAN_SANITIZE)
  set(VELLORAN_SANITIZER_FLAGS -fsanitize=address,undefined,float-cast-overflow)
  add_compile_options(${VELLORAN_SANITIZER_FLAGS} -fno-omit-frame-pointer
    -fno-sanitize-recover=all)
  add_link_options(${VELLORAN_SANITIZER_FLAGS})
endif()

if(VELLORAN_TSAN AND (VELLORAN_SANITIZE OR VELLORAN_FUZZ))
  message(FATAL_ERROR "VELLORAN_TSAN cannot be combined with VELLORAN_SANITIZE or VELLORAN_FUZZ")
endif()
if(VELLORAN_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=thread)
endif()

if(VELLORAN_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "VELLORAN_FUZZ needs clang (CXX=clang++)")
endif()
if(VELLORAN_FUZZ)
  # Libraries are instrumented for coverage; only the fuzz programs link the fuzzer main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# How the sanitized programs end on a report (the CI script uses the same).
set(VELLORAN_ASAN_OPTIONS detect_leaks=1:abort_on_error=1)
set(VELLORAN_UBSAN_OPTIONS print_stacktrace=1:halt_on_error=1)
# What Qt and the libraries under it keep for the life of the process or synchronise out of
# the sanitizer's sight: the files say which and why. Tests and the programs they start read
# them wherever they run.
# The leak check skips the dynamic TLS of late-loaded libraries (.ci/run says why).
set(VELLORAN_LSAN_OPTIONS
  suppressions=${CMAKE_SOURCE_DIR}/.ci/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0)
# Qt starts a program with a vfork-like clone that shares the caller's memory: the sanitizer's
# after-fork state, set in that child, is then the caller's own, and the caller's next thread
# would end it ("starting new threads after multi-threaded fork"). Every child of ours execs at
# once, so that ending is left out (.ci/run says the same).
set(VELLORAN_TSAN_OPTIONS
  halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=${CMAKE_SOURCE_DIR}/.ci/tsan.supp)
set(VELLORAN_SANITIZER_ENV "")
if(VELLORAN_SANITIZE)
  set(VELLORAN_SANITIZER_ENV LSAN_OPTIONS=${VELLORAN_LSAN_OPTIONS})
elseif(VELLORAN_TSAN)
  set(VELLORAN_SANITIZER_ENV TSAN_OPTIONS=${VELLORAN_TSAN_OPTIONS})
endif()

set(VELLORAN_TEST_CONFIG_HOME ${CMAKE_BINARY_DIR}/test-config)

# A test program's sources compiled in batches of a few files: each batch parses GoogleTest,
# Qt and Eigen once instead of once a file, which a whole build spends most of its time on.
# Off by default, since an edit then recompiles its whole batch; CI sets it through the
# environment, so every tree it configures has it. A file whose file-local names clash with a
# neighbour's in its batch stays out of it with SKIP_UNITY_BUILD_INCLUSION.
set(_unity_default OFF)
if(DEFINED ENV{VELLORAN_UNITY_TESTS})
  set(_unity_default $ENV{VELLORAN_UNITY_TESTS})
endif()
option(VELLORAN_UNITY_TESTS "Compile the test programs' sources in batches (unity build)" ${_unity_default})
set(VELLORAN_UNITY_BATCH 8 CACHE STRING "Sources of a test program compiled as one unit")

# The batches are written here rather than by CMake's own unity build, whose files name each
# source by its absolute path: that path, in the batch's text and in the preprocessor's line
# markers, would keep the compiler cache from answering a clone in another folder. These name
# each source from the top (on every unit's include path). Run once every folder is read, so
# that a folder's SKIP_UNITY_BUILD_INCLUSION and UNITY_BUILD OFF, set after velloran_test, hold.
function(velloran_write_test_batches)
  get_property(targets GLOBAL PROPERTY VELLORAN_BATCHED_TESTS)
  foreach(target IN LISTS targets)
    get_target_property(unity ${target} UNITY_BUILD)
    if(NOT unity)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(kept "")
    set(batched "")
    foreach(source IN LISTS sources)
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
      get_source_file_property(skip "${path}" DIRECTORY "${source_dir}" SKIP_UNITY_BUILD_INCLUSION)
      cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${path}" NORMALIZE inside)
      if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$" OR skip OR NOT inside)
        list(APPEND kept "${source}")
      else()
        file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${path}")
        list(APPEND batched "#include \"${relative}\"\n")
      endif()
    endforeach()
    set(batches "")
    list(LENGTH batched count)
    set(first 0)
    while(first LESS count)
      list(SUBLIST batched ${first} ${VELLORAN_UNITY_BATCH} lines)
      string(JOIN "" text ${lines})
      list(LENGTH batches index)
      set(file "${binary_dir}/${target}_batch_${index}.cpp")
      # Rewritten only when its text changes, so a new configure recompiles nothing.
      file(CONFIGURE OUTPUT "${file}" CONTENT "${text}" @ONLY)
      list(APPEND batches "${file}")
      math(EXPR first "${first} + ${VELLORAN_UNITY_BATCH}")
    endwhile()
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF SOURCES "${kept};${batches}")
  endforeach()
endfunction()
if(VELLORAN_UNITY_TESTS)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL velloran_write_test_batches)
endif()

# velloran_build_paths(<target> NAME value [NAME value ...])
# Paths of this build (programs, modules, files of the tree) for a target's sources, each NAME
# a macro that stands for its value as a C string. Given as -D they would be part of every unit's
# command line, so in a clone in another folder the compiler cache could answer none of the
# target's units (the heavy test batches among them). Here only the names reach those units,
# through a header that is the same in every clone; the values live in one small unit of their own.
function(velloran_build_paths target)
  get_target_property(index ${target} VELLORAN_BUILD_PATHS_COUNT)
  if(NOT index)
    set(index 0)
  endif()
  math(EXPR next "${index} + 1")
  set_target_properties(${target} PROPERTIES VELLORAN_BUILD_PATHS_COUNT ${next})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_paths_${index}")
  set(header "")
  set(values "")
  set(rest ${ARGN})
  while(rest)
    list(POP_FRONT rest name value)
    string(APPEND header "extern \"C\" const char velloran_path_${name}[];\n#define ${name} velloran_path_${name}\n")
    string(APPEND values "extern \"C\" const char velloran_path_${name}[] = R\"velloran(${value})velloran\";\n")
  endwhile()
  file(CONFIGURE OUTPUT "${base}.h" CONTENT "#pragma once\n${header}" @ONLY)
  file(GENERATE OUTPUT "${base}.cpp" CONTENT "${values}")
  target_sources(${target} PRIVATE "${base}.cpp")
  set_source_files_properties("${base}.cpp" PROPERTIES GENERATED ON SKIP_UNITY_BUILD_INCLUSION ON)
  target_compile_options(${target} PRIVATE "SHELL:-include ${base}.h")
endfunction()

# velloran_test(<name> SOURCES ... [LIBS ...] [LABELS core|gui|e2e|slow ...] [ENV K=V ...])
# One GoogleTest program per library; its tests are listed when CTest runs, not at build
# time, so a program that needs a display or a bus is never started while building.
function(velloran_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS core)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  if(VELLORAN_UNITY_TESTS)
    # Batched once every folder is read (velloran_write_test_batches); a folder may still turn
    # its program's batches off with UNITY_BUILD OFF.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
    set_property(GLOBAL APPEND PROPERTY VELLORAN_BATCHED_TESTS ${name})
    # g++ takes a batch's included sources for headers and warns of each fixture in an
    # anonymous namespace as if other units shared it; none does.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  # The environment rides in front of the program (also while its tests are listed):
  # CTest's ENVIRONMENT property loses every entry after the first on this path.
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env
    XDG_CONFIG_HOME=${VELLORAN_TEST_CONFIG_HOME} QT_QPA_PLATFORM=offscreen G_DEBUG=fatal-criticals
    LC_ALL=C.UTF-8 VELLORAN_SOURCE_DIR=${CMAKE_SOURCE_DIR} VELLORAN_BINARY_DIR=${CMAKE_BINARY_DIR}
    ${VELLORAN_SANITIZER_ENV} ${T_ENV})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${name}_TESTS
    PROPERTIES TIMEOUT 600)
  # Without a record of earlier runs CTest starts tests in the order they were listed, so a
  # minutes-long end-to-end test listed late ends the run alone on a machine of few cores: the
  # slow and end-to-end programs go first.
  set(cost 0)
  if("slow" IN_LIST T_LABELS)
    set(cost 1000)
  elseif("e2e" IN_LIST T_LABELS)
    set(cost 100)
  endif()
  # Labels are set from a second include for the same reason: a list of labels would be
  # flattened into the property list.
  set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${labels_file}
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${T_LABELS}\" COST ${cost})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
endfunction()

# velloran_bench(<name> SOURCES ... [LIBS ...])
function(velloran_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VELLORAN_BENCH OR VELLORAN_SANITIZE OR VELLORAN_TSAN OR VELLORAN_FUZZ)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# velloran_fuzz(<name> SOURCES ... [LIBS ...] CORPUS <dir> [SECONDS n] [MAX_LEN bytes])
# Built only in a VELLORAN_FUZZ tree; CTest runs each target for a few seconds on its
# fixed corpus (label fuzz), copied so that new finds never touch the source tree. MAX_LEN
# lets inputs grow past libFuzzer's default (the largest corpus file), to reach depth and length
# faults.
function(velloran_fuzz name)
  cmake_parse_arguments(F "" "CORPUS;SECONDS;MAX_LEN" "SOURCES;LIBS" ${ARGN})
  if(NOT VELLORAN_FUZZ)
    return()
  endif()
  if(NOT F_SECONDS)
    set(F_SECONDS 5)
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(max_len "")
  if(F_MAX_LEN)
    set(max_len "-max_len=${F_MAX_LEN}")
  endif()
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=${VELLORAN_ASAN_OPTIONS}
      UBSAN_OPTIONS=${VELLORAN_UBSAN_OPTIONS}
      sh -c "rm -rf '${work}' && cp -r '${F_CORPUS}' '${work}' && '$<TARGET_FILE:${name}>' -seed=1 -max_total_time=${F_SECONDS} ${max_len} -timeout=10 -rss_limit_mb=2048 '${work}'")
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 120)
  set_property(GLOBAL APPEND PROPERTY VELLORAN_FUZZ_TARGETS ${name})
endfunction()
