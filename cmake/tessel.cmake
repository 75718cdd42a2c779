# Helpers that keep the top-level CMakeLists a plain list of parts.

set(TESSEL_LIBRARIES "")
set(TESSEL_PARTS "")

# The standard and {fmt} headers that most units include, parsed once per kind of target (one
# precompiled header for the libraries at -O3, one for those at -O2, one for the tests) instead
# of once per unit. Only
# headers from outside the project: a unit that misses one of the project's headers still fails.
set(TESSEL_PRECOMPILED_HEADERS <algorithm> <array> <cstddef> <cstdint> <map> <optional> <span> <string>
    <string_view> <tuple> <utility> <variant> <vector> <fmt/format.h>)

# The parts whose documents are small (the media rooms, the data lab): their compiles run as fast
# at -O2 as at -O3 (bench/first_calls.py's documents), and their units compile a tenth faster.
set(TESSEL_SMALL_DOCUMENT_PARTS data_lab media media_insights lookalike_media kd_media)

# tessel_precompiled_headers(TARGET KIND HEADERS...): TARGET uses the precompiled header of
# KIND, which the first target of that kind builds from HEADERS; the others reuse it, so every
# target of a kind must compile with the same options. Not with clang (the sanitizer tree): its
# precompiled header is named to the compiler by absolute path behind -Xclang, which a compiler
# cache cannot make relative, so every unit of a fresh clone would miss the cache; and clang
# parses these headers quickly.
function(tessel_precompiled_headers target kind)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  get_property(owner GLOBAL PROPERTY TESSEL_PCH_${kind})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${ARGN})
    set_property(GLOBAL PROPERTY TESSEL_PCH_${kind} ${target})
  endif()
endfunction()

# tessel_library(NAME FOLDER DEPS...): a static library from every .cpp under
# src/tessel/FOLDER (the files directly in src/tessel for the core part).
function(tessel_library name folder)
  if(folder STREQUAL "")
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/tessel/*.cpp)
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/tessel/${folder}/*.cpp)
  endif()
  set(target tessel_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARGN})
    if(name IN_LIST TESSEL_SMALL_DOCUMENT_PARTS)
      # A precompiled header keeps the optimisation level it was built with: these parts have
      # their own.
      target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O2>)
      tessel_precompiled_headers(${target} small_documents ${TESSEL_PRECOMPILED_HEADERS})
    else()
      tessel_precompiled_headers(${target} library ${TESSEL_PRECOMPILED_HEADERS})
    endif()
    if(TESSEL_FUZZ)
      # The fuzz targets steer by the coverage of the library's code.
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARGN})
  endif()
  set(TESSEL_LIBRARIES ${TESSEL_LIBRARIES} ${target} PARENT_SCOPE)
  set(TESSEL_PARTS ${TESSEL_PARTS} ${name} PARENT_SCOPE)
endfunction()

# tessel_unit_tests(PART [BATCH]): tests/PART/*.cpp as one GoogleTest binary test_PART, BATCH test
# files (default 4) to a compile unit.
function(tessel_unit_tests name)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(batch 4)
  if(ARGC GREATER 1)
    set(batch ${ARGV1})
  endif()
  # Batches of test files to a compile unit: the files of a folder use the same documents and
  # messages, whose copies, comparisons and destructors each unit would otherwise instantiate
  # and emit again (most of a test unit's time). So names at namespace scope in a test file,
  # anonymous namespace included, must differ from those of the other files of its folder. The
  # batch units are written here rather than by CMake's unity build, whose units include the files
  # by absolute path: these name them from the checkout, so every clone compiles the same text.
  list(LENGTH sources count)
  set(units "")
  foreach(first RANGE 0 ${count} ${batch})
    if(first EQUAL count)
      break()
    endif()
    list(SUBLIST sources ${first} ${batch} members)
    set(content "")
    foreach(source IN LISTS members)
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
      string(APPEND content "#include \"${relative}\"\n")
    endforeach()
    set(unit ${PROJECT_BINARY_DIR}/test_units/${name}_${first}.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "${content}")
    list(APPEND units ${unit})
  endforeach()
  add_executable(test_${name} ${units})
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # The test code itself is compiled without optimisation: most of a test unit's compile time goes
  # to optimising code that runs once (table walks, expectations), and the library it tests keeps
  # the build type's flags.
  target_compile_options(test_${name} PRIVATE -O0)
  # In a batch a test file is an included file, for which GCC takes a template over a type of the
  # file's anonymous namespace as a header's type that other units could not share: the warning
  # is about headers, not about test files.
  target_compile_options(test_${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  tessel_precompiled_headers(test_${name} test ${TESSEL_PRECOMPILED_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
  target_link_libraries(test_${name} PRIVATE tessel GTest::gtest GTest::gmock GTest::gtest_main)
  # The tests learn where the checkout and the build tree are from their environment
  # (tests/support/tree_paths.hpp): a path compiled in would make every clone compile anew.
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${name}."
    PROPERTIES ENVIRONMENT "TESSEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# tessel_unittest_classes(PREFIX SCRIPT PYTHON ENV): one CTest test PREFIX.FILE.CLASS per test
# class of a unittest file (cmake/list_test_classes.py), or PREFIX.FILE.CLASS.TEST per test of a
# class that sets `run_tests_apart`, so that ctest -j spreads them; a file whose classes it cannot
# resolve runs whole as PREFIX.FILE. A class's `expected_seconds` becomes its tests' COST, so that
# ctest -j starts the long ones first. Editing a file reconfigures, which finds new classes. The
# build's own helpers (this one, cmake/pack_edition.py, cmake/lint_shell.py) run under the module's
# interpreter without its site-packages (-I -S), as the scripts run theirs (scripts/python).
function(tessel_unittest_classes prefix script python env)
  get_filename_component(stem ${script} NAME_WE)
  get_filename_component(folder ${script} DIRECTORY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  execute_process(COMMAND ${Python3_EXECUTABLE} -I -S ${PROJECT_SOURCE_DIR}/cmake/list_test_classes.py ${script}
                  OUTPUT_VARIABLE classes OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" classes "${classes}")
  set(targets)
  foreach(line IN LISTS classes)
    string(REGEX MATCH "^([^ ]+)( ([0-9]+))?$" matched "${line}")
    list(APPEND targets ${stem}.${CMAKE_MATCH_1})
    set(cost_${stem}.${CMAKE_MATCH_1} "${CMAKE_MATCH_3}")
  endforeach()
  if(NOT targets)
    set(targets ${stem})
  endif()
  # One thread per numeric library: CTest runs many classes side by side, and a BLAS or OpenMP
  # pool per process sized to the machine makes a model fit over 900 users take 40 times the CPU.
  list(APPEND env "OMP_NUM_THREADS=1" "OPENBLAS_NUM_THREADS=1")
  foreach(target IN LISTS targets)
    set(name ${prefix}.${target})
    # Started through scripts/python, which drops the empty and relative entries of the user's
    # LD_LIBRARY_PATH, saying so, as it does for what the scripts start.
    add_test(NAME ${name}
             COMMAND bash -c [[source "$1" && exec "${@:2}"]] bash ${PROJECT_SOURCE_DIR}/scripts/python
                     ${python} ${PROJECT_SOURCE_DIR}/cmake/run_unittest.py ${target}
             WORKING_DIRECTORY ${folder})
    # The runner exits with 5 when every test of the class was skipped: CTest shows the class as
    # skipped, not failed; an error in its set-up fails it.
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" SKIP_RETURN_CODE 5)
    if(env MATCHES "TESSEL_PACKAGE_PYTHON=")
      set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED package_environment)
    endif()
    if(cost_${target})
      set_tests_properties(${name} PROPERTIES COST ${cost_${target}})
    endif()
  endforeach()
endfunction()

# tessel_environment_check(NAME PROGRAM): the test NAME.environment, which checks the environment
# that holds PROGRAM (ENV/bin/PROGRAM) when the tests run, and the fixture NAME_environment that
# every test running a program of that environment requires: where the environment is missing, or
# another user could have put it there or could change it, the check fails and those tests do not
# run (tessel_env_ready in scripts/python). The tree may be configured before scripts/setup has
# built the environment, and a folder missing then could be made by anyone later.
function(tessel_environment_check name program)
  add_test(NAME ${name}.environment
           COMMAND bash -c [[source "$1" && tessel_env_ready "${2%/bin/*}"]] bash
                   ${PROJECT_SOURCE_DIR}/scripts/python "${program}")
  set_tests_properties(${name}.environment PROPERTIES FIXTURES_SETUP ${name}_environment)
endfunction()

# tessel_tests_environment(RESULT): what the Python and package tests find in their environment:
# the checkout, the build tree, the two interpreters, and the Java that their Spark runs on,
# whatever java the machine has: the package environment's (scripts/setup links its pinned runtime
# there as java/). Neither the launcher of Spark's JVMs nor a session's JVM writes a performance data
# file to /tmp (SPARK_SUBMIT_OPTS reaches every session's JVM, those whose Java options the analytics
# package sets itself too).
function(tessel_tests_environment result)
  get_filename_component(bin "${TESSEL_PACKAGE_PYTHON}" DIRECTORY)
  get_filename_component(environment "${bin}" DIRECTORY)
  set(${result} "TESSEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "TESSEL_BUILD_DIR=${PROJECT_BINARY_DIR}"
                "TESSEL_PACK_PYTHON=${Python3_EXECUTABLE}" "TESSEL_PACKAGE_PYTHON=${TESSEL_PACKAGE_PYTHON}"
                "JAVA_HOME=${environment}/java" "SPARK_LAUNCHER_OPTS=-XX:-UsePerfData" "SPARK_SUBMIT_OPTS=-XX:-UsePerfData"
                "PYTHONDONTWRITEBYTECODE=1"
                PARENT_SCOPE)
endfunction()

# Python tests: every tests/python/test_*.py, run with the built module on the path.
function(tessel_python_tests)
  tessel_environment_check(package "${TESSEL_PACKAGE_PYTHON}")
  file(GLOB scripts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/python/test_*.py)
  if(TESSEL_SANITIZE)
    # A file that says "SANITIZER_TREE = False" runs in the normal tree alone: its tests spend
    # their time in the scripts they run under another interpreter, none in our native code, or
    # measure what the sanitizers change (a process's memory peak, an address-space limit).
    foreach(script IN LISTS scripts)
      file(STRINGS ${script} normal_tree_only REGEX "^SANITIZER_TREE = False$")
      if(normal_tree_only)
        list(REMOVE_ITEM scripts ${script})
      endif()
    endforeach()
  endif()
  tessel_tests_environment(env)
  list(PREPEND env "PYTHONPATH=$<TARGET_FILE_DIR:_tessel_py>")
  if(TESSEL_SANITIZE)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      set(asan_runtime libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so)
    else()
      set(asan_runtime libasan.so)
    endif()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${asan_runtime}
                    OUTPUT_VARIABLE asan OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.so.6
                    OUTPUT_VARIABLE cxx OUTPUT_STRIP_TRAILING_WHITESPACE)
    # The interpreter is no C++ program: libstdc++ must be loaded with the runtime so that
    # its exception interceptors find the real functions.
    # TESSEL_SANITIZE tells the tests that need a plain process (an address-space limit) to skip.
    list(APPEND env "LD_PRELOAD=${asan}:${cxx}" "ASAN_OPTIONS=detect_leaks=0"
                    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1" "TESSEL_CHANGED_BYTE_STRIDE=8"
                    "TESSEL_SANITIZE=1")
  endif()
  foreach(script IN LISTS scripts)
    tessel_unittest_classes(python ${script} ${Python3_EXECUTABLE} "${env}")
  endforeach()
endfunction()

# tessel_pack_editions(ROOT OUTPUT_DIR RESULT): packs every edition ROOT/profiles/NAME.json of a
# package source folder (base trees under ROOT/base, overlays under ROOT/overlays) into
# OUTPUT_DIR/NAME.tar.gz at build time (cmake/pack_edition.py); RESULT receives the archives. Each
# archive depends on every profile, since a profile may name another ("same_as").
function(tessel_pack_editions root output_dir result)
  file(GLOB profiles CONFIGURE_DEPENDS ${root}/profiles/*.json)
  file(GLOB_RECURSE package_sources CONFIGURE_DEPENDS LIST_DIRECTORIES false ${root}/base/* ${root}/overlays/*)
  list(FILTER package_sources EXCLUDE REGEX "/__pycache__/|\\.pyc$")
  set(tool ${PROJECT_SOURCE_DIR}/cmake/pack_edition.py)
  set(archives "")
  foreach(profile IN LISTS profiles)
    get_filename_component(edition ${profile} NAME_WE)
    set(archive ${output_dir}/${edition}.tar.gz)
    add_custom_command(
      OUTPUT ${archive}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
      COMMAND ${Python3_EXECUTABLE} -I -S ${tool} ${root} ${profile} ${archive}
      DEPENDS ${profiles} ${package_sources} ${tool}
      COMMENT "Packing package edition ${edition}"
      VERBATIM)
    list(APPEND archives ${archive})
  endforeach()
  set(${result} ${archives} PARENT_SCOPE)
endfunction()

# Embeds the files under resources/ into TARGET (see src/tessel/resources/). A file NAME.in is a
# template: the build assembles it into ${build}/resources/NAME, every line "@include PATH"
# replaced by the content of resources/PATH (cmake/expand_template.cmake), and embeds the result
# under NAME. Files in a folder named "fragments" only serve such includes and are not embedded.
# Each edition of media_package/ is embedded as packages/EDITION.tar.gz.
function(tessel_embed_resources target)
  set(root ${PROJECT_SOURCE_DIR}/resources)
  set(generated_root ${PROJECT_BINARY_DIR}/resources)
  tessel_pack_editions(${PROJECT_SOURCE_DIR}/media_package ${generated_root}/packages package_archives)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${root}/*)
  list(FILTER files EXCLUDE REGEX "/__pycache__/|\\.pyc$")
  set(fragments ${files})
  list(FILTER fragments INCLUDE REGEX "/fragments/")
  list(FILTER files EXCLUDE REGEX "/fragments/")
  set(embedded "")
  foreach(file IN LISTS files)
    if(file MATCHES "\\.in$")
      file(RELATIVE_PATH name ${root} ${file})
      string(REGEX REPLACE "\\.in$" "" name ${name})
      set(assembled ${generated_root}/${name})
      add_custom_command(
        OUTPUT ${assembled}
        COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DTEMPLATE=${file} -DOUTPUT=${assembled}
                -P ${PROJECT_SOURCE_DIR}/cmake/expand_template.cmake
        DEPENDS ${file} ${fragments} ${PROJECT_SOURCE_DIR}/cmake/expand_template.cmake
        COMMENT "Assembling resource ${name}"
        VERBATIM)
      list(APPEND embedded ${assembled})
    else()
      list(APPEND embedded ${file})
    endif()
  endforeach()
  list(APPEND embedded ${package_archives})
  set(list_file ${PROJECT_BINARY_DIR}/resources.list)
  string(REPLACE ";" "\n" lines "${embedded}")
  file(WRITE ${list_file}.tmp "${lines}\n")
  file(COPY_FILE ${list_file}.tmp ${list_file} ONLY_IF_DIFFERENT)
  set(output ${PROJECT_BINARY_DIR}/embedded_resources.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DGENERATED_ROOT=${generated_root} -DOUTPUT=${output}
            -DLIST=${list_file} -P ${PROJECT_SOURCE_DIR}/cmake/embed_resources.cmake
    DEPENDS ${embedded} ${list_file} ${PROJECT_SOURCE_DIR}/cmake/embed_resources.cmake
    COMMENT "Embedding resources"
    VERBATIM)
  # The source names the files, .incbin reads them: recompile it whenever one of them changes.
  set_source_files_properties(${output} PROPERTIES OBJECT_DEPENDS "${embedded}")
  target_sources(${target} PRIVATE ${output})
endfunction()

# Tests of the analytics package machinery and of package code: every tests/package/test_*.py,
# run under the analytics package's environment (TESSEL_PACKAGE_PYTHON). The build packs the fixture editions of
# tests/package/fixture into test_packages/ the way it packs media_package/.
function(tessel_package_tests)
  set(tests_dir ${PROJECT_SOURCE_DIR}/tests/package)
  tessel_pack_editions(${tests_dir}/fixture ${PROJECT_BINARY_DIR}/test_packages fixture_archives)
  add_custom_target(test_package_editions ALL DEPENDS ${fixture_archives})
  if(NOT TESSEL_PACKAGE_PYTHON)
    message(FATAL_ERROR "TESSEL_PACKAGE_PYTHON is not set: scripts/build names the environment that scripts/setup builds")
  endif()
  tessel_tests_environment(env)
  file(GLOB scripts CONFIGURE_DEPENDS ${tests_dir}/test_*.py)
  foreach(script IN LISTS scripts)
    tessel_unittest_classes(package ${script} ${TESSEL_PACKAGE_PYTHON} "${env}")
  endforeach()
endfunction()
