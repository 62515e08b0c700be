# Shared build helpers: every library and test folder globs its own sources,
# so adding a file never means editing a list elsewhere.

include(${CMAKE_CURRENT_LIST_DIR}/UnitySkip.cmake)

add_library(kolvi_options INTERFACE)
# Pixel and geometry maths must not change with the CPU: no fused multiply-adds.
target_compile_options(kolvi_options INTERFACE -Wall -Wextra -ffp-contract=off)
# Crash reports walk the saved frame pointers and name source lines from the
# program's map: keep the frame pointers and the line tables in every build.
target_compile_options(kolvi_options INTERFACE -fno-omit-frame-pointer -g1)
target_include_directories(kolvi_options INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(kolvi_options INTERFACE Threads::Threads)
if(KOLVI_SANITIZE)
  target_compile_options(kolvi_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(kolvi_options INTERFACE -fsanitize=address,undefined)
endif()
if(KOLVI_TSAN)
  target_compile_options(kolvi_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(kolvi_options INTERFACE -fsanitize=thread)
endif()

macro(kolvi_add_subdir_if_present dir)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${PROJECT_SOURCE_DIR}/${dir})
  endif()
endmacro()

# kolvi_library(<target> [DEPS <targets...>])
# Builds every .cpp in the calling folder into a static library. DEPS names
# the libraries it stands on, all of them lower in the layering.
function(kolvi_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_link_libraries(${target} PUBLIC kolvi_options ${ARG_DEPS})
  if(KOLVI_UNITY_LIBRARIES)
    kolvi_unity_batches(${target} "${sources}")
  endif()
endfunction()

# kolvi_build_tool(<target> <sources...> [LIBS <targets...>])
# A program the build runs to make its own outputs (the data set, the icons,
# the symbol maps). With KOLVI_TOOLS_FROM naming another build folder of the
# same sources, this build runs that folder's copy instead of building its
# own: a sanitizer build then makes its data at full speed, while the tools
# themselves are checked in the builds that test them.
function(kolvi_build_tool target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(KOLVI_TOOLS_FROM)
    file(RELATIVE_PATH folder ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    set(program ${KOLVI_TOOLS_FROM}/${folder}/${target})
    if(NOT EXISTS ${program})
      message(FATAL_ERROR "KOLVI_TOOLS_FROM: ${program} is not built")
    endif()
    add_executable(${target} IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${program})
    return()
  endif()
  add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
endfunction()

# kolvi_unity_batches(<target> <sources>)
# Most of a file's compile time goes to reading the same headers, so a library
# or test program compiles its files together, KOLVI_UNITY_BATCH_SIZE to a
# file (0: all in one). A file whose local
# helpers share a name with another file's of the same target stays on its
# own: it is listed in UnitySkip.cmake. (A file with compile definitions of
# its own always does.) Inside a batch the files count as headers to GCC,
# which then warns about types of anonymous namespaces in other types; that
# warning means nothing here.
function(kolvi_unity_batches target sources)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KOLVI_UNITY_BATCH_SIZE})
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  foreach(source ${sources})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    if(relative IN_LIST KOLVI_UNITY_SKIP)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# kolvi_shared_test_sources(<target> <files under tests/...> [LIBS <targets...>])
# Test code that other programs use too (the tests of another folder, the
# fuzzers' seed writer, the benchmarks) is compiled once, into a library of
# its own that the others link; the program of its own folder links it too
# instead of compiling the files again (kolvi_test leaves them out). Its
# folder is an include folder of whoever links it. Unoptimised, as test code is.
function(kolvi_shared_test_sources target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  set(files)
  set(dirs)
  foreach(source ${ARG_UNPARSED_ARGUMENTS})
    set(file ${PROJECT_SOURCE_DIR}/tests/${source})
    get_filename_component(dir ${file} DIRECTORY)
    list(APPEND files ${file})
    list(APPEND dirs ${dir})
    set_property(GLOBAL PROPERTY KOLVI_SHARED_TEST_LIBRARY:${file} ${target})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  add_library(${target} STATIC ${files})
  target_include_directories(${target} PUBLIC ${dirs})
  target_link_libraries(${target} PUBLIC kolvi_options ${ARG_LIBS})
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# kolvi_test(<target> [THREADS] [SYSTEM] [COST <n>] [SHARDS <n>] [TSAN_FILTER <gtest filter>]
#            [TSAN_SKIP <suites...>] [LIBS <targets...>])
# Builds every .cpp in the calling test folder into one GoogleTest program;
# the platform's fakes are always at hand. SYSTEM marks a program that also
# tests the system back ends (it links SDL2); every other one runs on fakes
# only, and the test FakeProgramsLinkNoSdl holds it to that. THREADS marks a program that
# starts threads (its own, the framework's or the program's it runs): the
# ThreadSanitizer build holds only those, gathered in kolvi_threaded_tests.
# TSAN_FILTER names the cases that start threads where a THREADS program has
# few: the ThreadSanitizer pass runs only those, as the others cannot race.
# TSAN_SKIP names, where it has many, the suites (or Suite.Case cases) that
# start neither a thread nor a process and end the program in none of its
# ways out: the ThreadSanitizer pass leaves those to the other builds, as
# they cannot race and cost it the most (drawing and parsing there run 5-15
# times slower). A case added to another suite runs there by default.
# COST marks a long program: where each program runs as one test, the long
# ones start first, so that a run on few cores does not end waiting on one.
# SHARDS splits such a program into that many runs, each taking its share of
# the tests (TestMain.cpp): one whose tests mostly wait for programs they
# start would otherwise hold a core idle to the end.
function(kolvi_test target)
  cmake_parse_arguments(ARG "THREADS;SYSTEM" "COST;TSAN_FILTER;SHARDS" "LIBS;TSAN_SKIP" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(shared_libraries)
  foreach(source ${sources})
    get_property(library GLOBAL PROPERTY KOLVI_SHARED_TEST_LIBRARY:${source})
    if(library)
      list(REMOVE_ITEM sources ${source})
      list(APPEND shared_libraries ${library})
    endif()
  endforeach()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${shared_libraries})
  if(KOLVI_UNITY_TESTS)
    kolvi_unity_batches(${target} "${sources}")
  endif()
  target_link_libraries(${target} PRIVATE kolvi_test_support ${ARG_LIBS} kolvi_platform_fake)
  # A test program's own code is checks and fixtures: unoptimised it builds in
  # about half the time, while the code under test keeps the build's level.
  target_compile_options(${target} PRIVATE -O0)
  if(NOT ARG_SYSTEM)
    set_property(GLOBAL APPEND PROPERTY KOLVI_FAKE_TEST_PROGRAMS ${target})
  endif()
  if(KOLVI_TSAN AND NOT ARG_THREADS)
    # Not part of the ThreadSanitizer pass: neither built nor run there.
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  if(KOLVI_TSAN OR KOLVI_WHOLE_TEST_PROGRAMS)
    # One run of the whole program: a sanitizer start per test would cost
    # more than the tests (about 0.5 s of start-up against 0.2 s of testing).
    set(filter)
    if(KOLVI_TSAN AND ARG_TSAN_FILTER)
      set(filter --gtest_filter=${ARG_TSAN_FILTER})
    elseif(KOLVI_TSAN AND ARG_TSAN_SKIP)
      list(TRANSFORM ARG_TSAN_SKIP APPEND ".*" REGEX "^[^.]*$")
      list(JOIN ARG_TSAN_SKIP ":" skipped)
      set(filter --gtest_filter=-${skipped})
    endif()
    set(runs ${target})
    # A filter of exclusions alone still splits (TestMain.cpp shares out
    # what it leaves); one naming the tests to run does not.
    if(ARG_SHARDS AND NOT filter MATCHES "^--gtest_filter=[^-]")
      set(runs)
      math(EXPR last "${ARG_SHARDS} - 1")
      foreach(index RANGE ${last})
        add_test(NAME ${target}/${index} COMMAND ${target} ${filter} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set_tests_properties(${target}/${index} PROPERTIES ENVIRONMENT "KOLVI_TEST_SHARD=${index}/${ARG_SHARDS}")
        list(APPEND runs ${target}/${index})
      endforeach()
    else()
      add_test(NAME ${target} COMMAND ${target} ${filter} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    set_tests_properties(${runs} PROPERTIES TIMEOUT 1200)
    if(ARG_COST)
      set_tests_properties(${runs} PROPERTIES COST ${ARG_COST})
    endif()
  else()
    gtest_discover_tests(${target}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60)
  endif()
  if(ARG_THREADS)
    add_dependencies(kolvi_threaded_tests ${target})
  endif()
endfunction()

# kolvi_symbol_map(<target>)
# Writes <target>.map beside the program after every link: its symbols and
# source lines by section:offset, which crash reports are resolved with.
function(kolvi_symbol_map target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND vorns-mapfile $<TARGET_FILE:${target}> $<TARGET_FILE_DIR:${target}>/${target}.map
    COMMENT "Writing the symbol map of ${target}"
    VERBATIM)
  add_dependencies(${target} vorns-mapfile)
endfunction()
