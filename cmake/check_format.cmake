# cmake -DCLANG_FORMAT=... -DVERSION=... -DROOT=... -P cmake/check_format.cmake: fails, naming the
# files, when a C++ file of the repository differs from what clang-format writes by the
# repository's .clang-format. The formatter is the pinned one of the tools environment
# (scripts/tools-requirements.txt), at version VERSION: another version formats otherwise, so it is
# refused rather than trusted.
set(formatted_folders src tests bench)

if(NOT CLANG_FORMAT OR NOT EXISTS "${CLANG_FORMAT}")
  message(FATAL_ERROR "no clang-format at '${CLANG_FORMAT}': scripts/setup installs it in the tools environment")
endif()
execute_process(COMMAND ${CLANG_FORMAT} --version OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT found MATCHES "clang-format version ${VERSION}( |$)")
  message(FATAL_ERROR "${CLANG_FORMAT} is '${found}', not the pinned clang-format ${VERSION} "
                      "(scripts/tools-requirements.txt): run scripts/setup")
endif()
set(files)
foreach(folder IN LISTS formatted_folders)
  file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.hpp)
  list(APPEND files ${found})
endforeach()
# One run over every file: it reports each place that differs as "FILE:LINE:COLUMN: error: ...".
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${files} WORKING_DIRECTORY ${ROOT}
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE report)
if(NOT result EQUAL 0)
  string(REGEX MATCHALL "(^|\n)[^\n:]+:[0-9]+:[0-9]+: error:" places "${report}")
  set(differing)
  foreach(place IN LISTS places)
    string(REGEX REPLACE "^\n?([^\n:]+):.*" "\\1" file "${place}")
    list(APPEND differing ${file})
  endforeach()
  list(REMOVE_DUPLICATES differing)
  if(NOT differing)
    message(FATAL_ERROR "clang-format failed:\n${report}")
  endif()
  list(JOIN differing "\n  " listed)
  message(FATAL_ERROR "not formatted by clang-format ${VERSION}:\n  ${listed}")
endif()
list(LENGTH files count)
message(STATUS "${count} files formatted")
