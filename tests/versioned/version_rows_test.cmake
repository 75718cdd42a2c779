# cmake -DROOT=... -DWORK=... -P tests/versioned/version_rows_test.cmake: how the build reads the
# rows of a version table (cmake/version_units.cmake) from the text of a .def, which the units it
# generates are given. Fails with the first difference.
include(${ROOT}/cmake/version_units.cmake)

function(expect_equal what actual expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what}:\n  got      [${actual}]\n  expected [${expected}]")
  endif()
endfunction()

file(MAKE_DIRECTORY ${WORK})
# Comments with semicolons and brackets, a row on one line, one running on over indented lines,
# a quoted comma and parentheses, and the table's own macros.
file(WRITE ${WORK}/table.def [=[
// ROW(version, name, switches); the [first] rows
#define FLAG(name) Switch::name
ROW( 0, "a, b",   {})
ROW(1, "c",
    FLAG(X) |
    FLAG(Y))
// between rows
ROW(2, "d(e)", FLAG(X))
#undef FLAG
]=])
tessel_version_rows(${WORK}/table.def ROW rows)
expect_equal("versions" "${rows_VERSIONS}" "0;1;2")
expect_equal("row 0" "${rows_ROW_0}" [=[ROW( 0, "a, b",   {})]=])
expect_equal("row 1" "${rows_ROW_1}" "ROW(1, \"c\", FLAG(X) | FLAG(Y))")
expect_equal("row 2" "${rows_ROW_2}" [=[ROW(2, "d(e)", FLAG(X))]=])
expect_equal("defines" "${rows_DEFINES}" "#define FLAG(name) Switch::name\n")
expect_equal("undefines" "${rows_UNDEFINES}" "#undef FLAG\n")

# The columns of a row, "#" between them: quoted commas stay in their column, a column is trimmed.
set(columns_0 [=[0#"a, b"#{}]=])
set(columns_1 [=[1#"c"#FLAG(X) | FLAG(Y)]=])
set(columns_2 [=[2#"d(e)"#FLAG(X)]=])
foreach(version IN LISTS rows_VERSIONS)
  tessel_row_columns("${rows_ROW_${version}}" columns)
  list(JOIN columns "#" columns)
  expect_equal("columns of row ${version}" "${columns}" "${columns_${version}}")
endforeach()

# A row the build could not hand on whole stops the configuration.
foreach(row IN ITEMS "ROW(3, \"a<semi>b\", {})" "ROW(3, \"a<open>0\", {})" "ROW(3, \"a]\", {})")
  string(REPLACE "<semi>" "\;" row "${row}")
  string(REPLACE "<open>" "[" row "${row}")
  file(WRITE ${WORK}/refused.def "${row}\n")
  file(WRITE ${WORK}/refused.cmake "include(${ROOT}/cmake/version_units.cmake)\ntessel_version_rows(${WORK}/refused.def ROW rows)\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -P ${WORK}/refused.cmake RESULT_VARIABLE result ERROR_VARIABLE error)
  string(REGEX REPLACE "[ \n]+" " " error "${error}")
  if(result EQUAL 0 OR NOT error MATCHES "the row of version 3 holds a semicolon or a square bracket")
    message(FATAL_ERROR "the row ${row} was not refused:\n${error}")
  endif()
endforeach()
