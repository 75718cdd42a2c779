#pragma once

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "message_cases.hpp"
#include "shell.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/proto/wire.hpp"
#include "tree_paths.hpp"

// Runs protoc as an independent implementation of the wire format against the schema
// files of the project.
namespace tessel::test {

// The template of a temporary name in the temporary directory (TMPDIR, else /tmp), for mkstemp and mkdtemp.
inline std::string temp_name_template() {
  return (std::filesystem::temp_directory_path() / "tessel-protoc-XXXXXX").string();
}

class TempFile {
 public:
  TempFile() : path_(temp_name_template()) {
    const int fd = mkstemp(path_.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    close(fd);
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class TempDir {
 public:
  TempDir() : path_(temp_name_template()) {
    if (mkdtemp(path_.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Cases of messages given both as our value and as protoc text format, checked together:
// one protoc run encodes every text, one decodes every encoding. Each case must agree both
// ways: protoc's encoding of the text decodes to the value, and protoc reads the same from
// our encoding of the value as from its own encoding of the text (every field known to it,
// with the same names and values).
class ProtocBatch {
 public:
  // The types of the cases come from the .proto files of `include_dir` (under the source
  // tree), every one of which the batch imports.
  explicit ProtocBatch(std::string include_dir) : include_dir_(source_dir() + "/" + std::move(include_dir)) {}

  // `type` fully qualified ("data_room.DataRoom").
  template <class M>
  void add(const std::string& type, const std::string& text, const M& value) {
    cases_.push_back({type, text, proto::encode(value), [value](const std::string& theirs) {
                        EXPECT_EQ(proto::decode_length_delimited<M>(framed(theirs)), value);
                      }});
  }

  void check() const {
    const TempDir dir;
    write_schema(dir.path() + "/batch.proto");
    std::string texts;
    std::string ours;
    for (std::size_t i = 0; i < cases_.size(); ++i) {
      texts += "c" + std::to_string(i + 1) + " {\n" + cases_[i].text + "\n}\n";
      ours += field(i + 1, cases_[i].ours);
    }
    const std::string theirs = run(dir.path(), "encode=batch.Cases", texts);
    const std::vector<std::string> bodies = split(theirs);
    ASSERT_EQ(bodies.size(), cases_.size());
    const std::string decoded = run(dir.path(), "decode=batch.Both", field(1, theirs) + field(2, ours));
    const std::vector<std::string> read_from_theirs = section(decoded, "theirs");
    const std::vector<std::string> read_from_ours = section(decoded, "ours");
    ASSERT_EQ(read_from_theirs.size(), cases_.size()) << decoded;
    ASSERT_EQ(read_from_ours.size(), cases_.size()) << decoded;
    for (std::size_t i = 0; i < cases_.size(); ++i) {
      SCOPED_TRACE(cases_[i].type + " { " + cases_[i].text + " }");
      cases_[i].decodes(bodies[i]);
      EXPECT_EQ(read_from_ours[i], read_from_theirs[i]);
    }
  }

 private:
  struct Case {
    std::string type;
    std::string text;
    std::string ours;
    std::function<void(const std::string&)> decodes;
  };

  // Field `number` holding `body`, length-delimited.
  static std::string field(std::size_t number, const std::string& body) {
    char key[10];
    return std::string(key, proto::write_varint(key, (number << 3) | 2)) + framed(body);
  }

  // The bodies of the fields of a message whose fields are all length-delimited.
  static std::vector<std::string> split(const std::string& message) {
    std::vector<std::string> bodies;
    proto::Reader in(message);
    while (in.remaining() > 0) {
      in.key();
      bodies.emplace_back(in.length_delimited());
    }
    return bodies;
  }

  // The text of each case under the top-level field `name` of protoc's decoded text.
  static std::vector<std::string> section(const std::string& decoded, const std::string& name) {
    std::vector<std::string> cases;
    std::istringstream lines(decoded);
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with(" ")) {
        inside = line == name + " {";
      } else if (inside && line.starts_with("  c") && line.ends_with(" {")) {
        cases.emplace_back();
      } else if (inside && line != "  }" && !cases.empty()) {
        cases.back() += line + "\n";
      }
    }
    return cases;
  }

  void write_schema(const std::string& path) const {
    std::ofstream out(path);
    out << "syntax = \"proto3\";\npackage batch;\n";
    for (const auto& entry : std::filesystem::directory_iterator(include_dir_)) {
      if (entry.path().extension() == ".proto") out << "import \"" << entry.path().filename().string() << "\";\n";
    }
    out << "message Cases {\n";
    for (std::size_t i = 0; i < cases_.size(); ++i)
      out << "  ." << cases_[i].type << " c" << i + 1 << " = " << i + 1 << ";\n";
    out << "}\nmessage Both {\n  Cases theirs = 1;\n  Cases ours = 2;\n}\n";
  }

  std::string run(const std::string& batch_dir, const std::string& mode, const std::string& input) const {
    TempFile in, out, err;
    std::ofstream(in.path(), std::ios::binary) << input;
    const std::string command = "protoc --" + mode + " -I " + shell_quoted(batch_dir) + " -I " +
                                shell_quoted(include_dir_) + " " + shell_quoted(batch_dir + "/batch.proto") + " < " +
                                shell_quoted(in.path()) + " > " + shell_quoted(out.path()) + " 2> " +
                                shell_quoted(err.path());
    const int status = std::system(command.c_str());
    std::stringstream output, errors;
    output << std::ifstream(out.path(), std::ios::binary).rdbuf();
    errors << std::ifstream(err.path(), std::ios::binary).rdbuf();
    if (status != 0) throw std::runtime_error("protoc failed: " + command + "\n" + errors.str());
    return output.str();
  }

  std::string include_dir_;
  std::vector<Case> cases_;
};

}  // namespace tessel::test
