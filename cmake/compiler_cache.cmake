# A compiler cache, when the machine has one, shares objects between build trees and checkouts
# (scripts/build's trees and the Python package's build alike). The launcher is a plain variable,
# so it overrides a launcher left in the CMake cache of an older tree.
option(TESSEL_COMPILER_CACHE "Compile through ccache when the machine has it" ON)
find_program(TESSEL_CCACHE ccache)
if(TESSEL_COMPILER_CACHE AND TESSEL_CCACHE)
  # Paths below the checkout are hashed relative to it, so that two checkouts share objects. The
  # cache can serve units that use a precompiled header only with these sloppinesses (ccache's
  # manual, "Precompiled headers"); the header itself is checked by the compiler (-Winvalid-pch).
  # The inode cache keeps each file's hash by inode, size and times, so that the precompiled
  # header (66 MB) is hashed once rather than by every unit that includes it: without it, hashing
  # took a cold build 5 % more time than compiling without the cache, and a warm one twice as long.
  # LC_CTYPE, which the cache hashes, is unset: CPython started in the C locale sets it to C.UTF-8
  # for its child processes, so that the wheel's build (pip's) would miss every unit that
  # scripts/build compiled: a precompiled header that misses makes every unit that includes it
  # miss, as GCC writes the header differently at each compile and each unit hashes it.
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env --unset=LC_CTYPE CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_INODECACHE=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${TESSEL_CCACHE})
endif()
