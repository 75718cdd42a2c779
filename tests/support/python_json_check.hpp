#pragma once

// Checks texts our writer produced with Python's json module, an independent reader.

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell.hpp"

namespace tessel::testing {

// Runs python3 with `script` on a file holding `lines`, one per line; returns what the
// script printed, with its exit status appended when it failed. The two files lie in a folder
// made afresh for the run (mkdtemp: a new name in the temporary directory, TMPDIR's else /tmp,
// mode 0700), so that no folder or link that another user put there receives them.
inline std::string run_python_on_lines(const std::string& script, const std::vector<std::string>& lines) {
  std::string name = (std::filesystem::temp_directory_path() / "tessel-json-XXXXXX").string();
  if (::mkdtemp(name.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
  const std::filesystem::path dir = name;
  {
    std::ofstream(dir / "check.py") << script;
    std::ofstream corpus(dir / "corpus.jsonl", std::ios::binary);
    for (const std::string& line : lines) corpus << line << '\n';
  }
  const std::string command = "python3 -I " + test::shell_quoted((dir / "check.py").string()) + " " +
                              test::shell_quoted((dir / "corpus.jsonl").string()) + " 2>&1";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pipe == nullptr ? -1 : ::pclose(pipe);
  std::filesystem::remove_all(dir);
  if (status != 0) output += "exit status " + std::to_string(status);
  return output;
}

}  // namespace tessel::testing
