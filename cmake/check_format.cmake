# cmake -DCLANG_FORMAT=... -DROOT=... -P cmake/check_format.cmake: fails, naming the files,
# when a C++ file of the repository differs from what clang-format writes by the
# repository's .clang-format.
set(formatted_folders src tests bench)

if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format not found (scripts/setup installs it)")
endif()
set(files)
foreach(folder IN LISTS formatted_folders)
  file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.hpp)
  list(APPEND files ${found})
endforeach()
set(differing)
foreach(file IN LISTS files)
  execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${file} WORKING_DIRECTORY ${ROOT}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(NOT result EQUAL 0)
    list(APPEND differing ${file})
  endif()
endforeach()
if(differing)
  list(JOIN differing "\n  " listed)
  message(FATAL_ERROR "not formatted by clang-format:\n  ${listed}")
endif()
list(LENGTH files count)
message(STATUS "${count} files formatted")
