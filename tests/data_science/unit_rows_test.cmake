# cmake -DROOT=... -DBUILD=... -DCOMPILER=... -P tests/data_science/unit_rows_test.cmake: the units
# the build generates for a row, a node family or a shape (node family and configuration keys)
# include the headers of their own versions' rows alone (version_shapes/vN.hpp), never the list of
# every row (version_shapes.def), so that adding or reshaping a row recompiles none of another node
# family's units. Fails with the first unit that includes another's.
include(${ROOT}/cmake/version_units.cmake)

# The versions of each unit's folder: versionN's N; familyF's and familyF_keysK's, node family F's.
tessel_version_rows(${ROOT}/src/tessel/data_science/versions.def DATA_SCIENCE_VERSION rows)
foreach(version IN LISTS rows_VERSIONS)
  tessel_picked_columns("${rows_ROW_${version}}" family 2)
  list(APPEND versions_family${family} ${version})
  set(versions_version${version} ${version})
endforeach()

set(units ${BUILD}/version_units/tessel_data_science)
file(GLOB sources RELATIVE ${units} ${units}/*/*.cpp)
if(NOT sources)
  message(FATAL_ERROR "no generated unit under ${units}")
endif()
foreach(source IN LISTS sources)
  string(REGEX MATCH "^(family|version)[0-9]+" owner "${source}")
  set(own_headers)
  foreach(version IN LISTS versions_${owner})
    list(APPEND own_headers version_shapes/v${version}.hpp)
  endforeach()
  execute_process(COMMAND ${COMPILER} -std=c++23 -MM -I${ROOT}/src -I${BUILD}/version_rows ${units}/${source}
                  RESULT_VARIABLE result OUTPUT_VARIABLE headers ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${source} does not preprocess:\n${error}")
  endif()
  string(REGEX MATCHALL "version_shapes(\\.def|/[a-z0-9]+\\.hpp)" read "${headers}")
  list(REMOVE_ITEM read ${own_headers})
  if(read)
    list(REMOVE_DUPLICATES read)
    list(JOIN read " " read)
    message(FATAL_ERROR "${source} includes ${read}, beside the headers of its own versions")
  endif()
endforeach()
