#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "message_cases.hpp"
#include "tessel/proto/codec.hpp"

// Runs protoc as an independent implementation of the wire format against the schema
// files of the project.
namespace tessel::test {

inline std::string source_dir() {
  const char* dir = std::getenv("TESSEL_SOURCE_DIR");
  return dir ? dir : TESSEL_SOURCE_DIR;
}

class TempFile {
 public:
  TempFile() {
    char name[] = "/tmp/tessel-protoc-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    close(fd);
    path_ = name;
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// protoc --encode or --decode (`mode`) of `type` from `schema` (relative to `include_dir`
// under the source tree), `input` on standard input; returns standard output.
inline std::string run_protoc(const std::string& mode, const std::string& type, const std::string& include_dir,
                              const std::string& schema, const std::string& input) {
  TempFile in, out, err;
  std::ofstream(in.path(), std::ios::binary) << input;
  const std::string dir = source_dir() + "/" + include_dir;
  const std::string command = "protoc --" + mode + "=" + type + " -I '" + dir + "' '" + dir + "/" + schema + "' < '" +
                              in.path() + "' > '" + out.path() + "' 2> '" + err.path() + "'";
  const int status = std::system(command.c_str());
  std::stringstream output, errors;
  output << std::ifstream(out.path(), std::ios::binary).rdbuf();
  errors << std::ifstream(err.path(), std::ios::binary).rdbuf();
  if (status != 0) throw std::runtime_error("protoc failed: " + command + "\n" + errors.str());
  return output.str();
}

// A message given both as our value and as protoc text format must agree both ways:
// protoc's encoding of the text decodes to the value, and protoc reads the same from our
// encoding of the value as from its own encoding of the text (every field known to it,
// with the same names and values).
template <class M>
void expect_protoc_agrees(const std::string& type, const std::string& include_dir, const std::string& schema,
                          const std::string& text, const M& value) {
  SCOPED_TRACE(type + " { " + text + " }");
  const std::string theirs = run_protoc("encode", type, include_dir, schema, text);
  EXPECT_EQ(proto::decode_length_delimited<M>(framed(theirs)), value);
  const std::string read_from_theirs = run_protoc("decode", type, include_dir, schema, theirs);
  const std::string read_from_ours = run_protoc("decode", type, include_dir, schema, proto::encode(value));
  EXPECT_EQ(read_from_ours, read_from_theirs);
}

}  // namespace tessel::test
