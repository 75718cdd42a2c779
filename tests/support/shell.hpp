#pragma once

#include <string>

namespace tessel::test {

// `word` as one word of a POSIX shell's command line: in single quotes, each quote it holds closed,
// escaped and opened again, so that a path with a space or a quote reaches the command whole.
inline std::string shell_quoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace tessel::test
