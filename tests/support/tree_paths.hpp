#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

// The checkout, as CTest hands it to a test in its environment, and the build tree, the folder
// of the test program. Neither is compiled in, so that a unit compiles to the same object in every
// clone (and a compiler cache serves it).
namespace tessel::test {

inline std::string source_dir() {
  const char* dir = std::getenv("TESSEL_SOURCE_DIR");
  if (dir == nullptr || *dir == '\0') {
    throw std::runtime_error("TESSEL_SOURCE_DIR is not set: run the test through ctest");
  }
  return dir;
}

inline std::string build_dir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

}  // namespace tessel::test
