# cmake -DCLANG_FORMAT=... -DROOT=... -P cmake/check_format.cmake: fails, naming the files,
# when a C++ file of the formatted folders differs from what clang-format writes by the
# repository's .clang-format. The folders are those already formatted; a folder joins the
# list once it is reformatted.
set(formatted_folders
    src/tessel/versioned
    src/tessel/data_science
    src/tessel/data_lab
    tests/versioned
    tests/data_science
    tests/data_lab)
# Files of those folders that another change is still rewriting.
set(not_yet_formatted
    src/tessel/data_science/shared/room_parts.cpp
    src/tessel/data_lab/compiler/publisher_room.cpp)

if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format not found (scripts/setup installs it)")
endif()
set(files)
foreach(folder IN LISTS formatted_folders)
  file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.hpp)
  list(APPEND files ${found})
endforeach()
list(REMOVE_ITEM files ${not_yet_formatted})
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
