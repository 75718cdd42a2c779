// Every text the writer produces, read by Python's json module: strings and floats must
// come back as the exact bytes and bits written, documents must be valid compact JSON that
// Python writes back byte for byte.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../support/json_fixtures.hpp"
#include "../support/python_json_check.hpp"
#include "tessel/json/json.hpp"

namespace {

namespace json = tessel::json;

struct StringProbe {
  std::string text;
  std::string utf8;
};
constexpr auto describe(json::Type<StringProbe>) {
  return json::record("StringProbe", json::field("text", &StringProbe::text), json::field("utf8", &StringProbe::utf8));
}

struct FloatProbe {
  double value = 0;
  std::string bits;
};
constexpr auto describe(json::Type<FloatProbe>) {
  return json::record("FloatProbe", json::field("value", &FloatProbe::value), json::field("bits", &FloatProbe::bits));
}

struct IntegerProbe {
  std::int64_t signed_value = 0;
  std::uint64_t unsigned_value = 0;
  std::string decimals;
};
constexpr auto describe(json::Type<IntegerProbe>) {
  using T = IntegerProbe;
  return json::record("IntegerProbe", json::field("signed", &T::signed_value),
                      json::field("unsigned", &T::unsigned_value), json::field("decimals", &T::decimals));
}

constexpr const char* check_script = R"PY(
import json, struct, sys

def has_float(value):
    if isinstance(value, float):
        return True
    if isinstance(value, list):
        return any(has_float(v) for v in value)
    if isinstance(value, dict):
        return any(has_float(v) for v in value.values())
    return False

failures = 0
for number, line in enumerate(open(sys.argv[1], encoding="utf-8", newline="\n").read().split("\n")[:-1], 1):
    value = json.loads(line)
    problem = None
    if isinstance(value, dict) and "utf8" in value:
        if value["text"].encode("utf-8").hex() != value["utf8"]:
            problem = "string differs"
    elif isinstance(value, dict) and "bits" in value:
        if struct.pack(">d", value["value"]).hex() != value["bits"]:
            problem = "float differs"
    elif isinstance(value, dict) and "decimals" in value:
        if f'{value["signed"]} {value["unsigned"]}' != value["decimals"]:
            problem = "integer differs"
    if problem is None and not has_float(value):
        if json.dumps(value, ensure_ascii=False, separators=(",", ":")) != line:
            problem = "not the compact form"
    if problem:
        failures += 1
        print(f"line {number}: {problem}: {line!r}")
sys.exit(1 if failures else 0)
)PY";

std::string hex(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) out += fmt::format("{:02x}", static_cast<unsigned char>(c));
  return out;
}

std::vector<std::string> corpus() {
  std::vector<std::string> lines;
  std::vector<std::string> texts = {"", "plain", "q\"b\\s/", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\x7f"};
  for (int c = 0; c < 0x80; ++c) texts.push_back(std::string(1, static_cast<char>(c)) + "x");
  for (const std::string& text : texts) lines.push_back(json::write(StringProbe{text, hex(text)}));

  std::vector<double> floats = {0.0,
                                -0.0,
                                1.0,
                                0.1,
                                -2.5,
                                1e-7,
                                0.00001,
                                1.5e-5,
                                1e15,
                                1e16,
                                1e20,
                                1.25e16,
                                5e-324,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min()};
  std::uint64_t state = 0x243f6a8885a308d3ULL;
  for (int i = 0; i < 2000; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    double value;
    std::memcpy(&value, &state, sizeof value);
    if (std::isfinite(value)) floats.push_back(value);
  }
  for (const double value : floats) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    lines.push_back(json::write(FloatProbe{value, fmt::format("{:016x}", bits)}));
  }

  for (const auto& [s, u] : {std::pair<std::int64_t, std::uint64_t>{0, 0},
                             {-1, 1},
                             {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::uint64_t>::max()}}) {
    lines.push_back(json::write(IntegerProbe{s, u, fmt::format("{} {}", s, u)}));
  }

  const char* documents[] = {
      R"({"record":{"zz":1,"port":80,"id":"r\u0001\n","items":[["a",null],{"name":"b","count":2}],"note":"n"},)"
      R"("numbers":{"i64":-3,"f64":1.5,"size":7},"colors":["red",{"blue":null}],)"
      R"("requests":[{"v0":{"name":"a"}},{"publish":["b",1]},"ping",{"raw":[]}],)"
      R"("expression":{"or":[{"has":"x"},{"and":[]}]},"audiences":[{"id":"a","kind":"advertiser"}],)"
      R"("flags":[{"name":"F","details":{"value":"v","type":"PROPERTY"}},{"name":"G","details":7}],)"
      R"("dcrs":[{"id":"d","compute":{"v0":{"name":"c"}}},{"id":"e","compute":null}],)"
      R"("enclave":["id","",4294967295],"modelEvaluation":{"postScopeMerge":["JACCARD"],"preScopeMerge":[]},)"
      R"("format":{"EMAIL":null},"hashing":"SHA256_HEX","chain":{"value":1,"next":{"value":2,"next":null}}})",
      R"({"record":["r",1,"\ud83d\ude00",[],false,null],"numbers":{},"colors":[],"requests":[],"audiences":[],)"
      R"("flags":[],"dcrs":[],"enclave":{"id":"","attestationProtoBase64":"","workerProtocol":0},"format":"FLOAT"})",
  };
  for (const char* text : documents) lines.push_back(json::write(json::read<fixture::Document>(text)));
  // Any value, buffered and written back as it stood.
  lines.push_back(json::write(json::read<json::Content>(
      R"( {"a" : [1, -2, true, null, "\u00e9\t"], "b": {"": []}, "\ud83d\ude00": 18446744073709551615} )")));
  return lines;
}

TEST(JsonWriterAgainstPython, PythonReadsBackWhatWasWritten) {
  EXPECT_EQ(tessel::testing::run_python_on_lines(check_script, corpus()), "");
}

// Another user (nobody) holds the folder that the check once took in the temporary directory, named
// by the process's id, with its two files links to a file of root's. The check runs in a folder of
// its own, new and private, removed after, and writes nothing through the links. The temporary
// directory is, for this test, a fresh one of its own (TMPDIR), in which the planted folder stands
// for what another user made first in a shared one: no one else's folder there can fail the test.
TEST(JsonWriterAgainstPython, TakesNoFolderOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "makes another user's folder: needs root";
  namespace fs = std::filesystem;
  std::string temp_name = (fs::temp_directory_path() / "tessel-json-shared-XXXXXX").string();
  ASSERT_NE(::mkdtemp(temp_name.data()), nullptr);
  const fs::path temp = temp_name;
  struct Restored {
    std::optional<std::string> given;
    ~Restored() { given ? ::setenv("TMPDIR", given->c_str(), 1) : ::unsetenv("TMPDIR"); }
  } restored{std::getenv("TMPDIR") ? std::optional<std::string>(std::getenv("TMPDIR")) : std::nullopt};
  ::setenv("TMPDIR", temp.c_str(), 1);
  const fs::path theirs = temp / ("tessel_json_" + std::to_string(::getpid()));
  ASSERT_TRUE(fs::create_directory(theirs));
  const fs::path target = temp / "root's";
  std::ofstream(target) << "root's own\n";
  for (const char* file : {"check.py", "corpus.jsonl"}) {
    fs::create_symlink(target, theirs / file);
    ASSERT_EQ(::lchown((theirs / file).c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);

  // The script prints its folder, that folder's mode and owner, and the corpus.
  const std::string output = tessel::testing::run_python_on_lines(
      "import os, sys\n"
      "folder = os.path.dirname(sys.argv[0])\n"
      "print(folder, oct(os.stat(folder).st_mode & 0o7777), os.stat(folder).st_uid, open(sys.argv[1]).read(),\n"
      "      sep='\\n', end='')\n",
      {"[1]"});
  const fs::path folder = output.substr(0, output.find('\n'));
  EXPECT_EQ(output, folder.string() + "\n0o700\n0\n[1]\n");
  EXPECT_EQ(folder.parent_path(), theirs.parent_path());
  EXPECT_NE(folder, theirs);
  EXPECT_FALSE(fs::exists(folder));
  std::ostringstream left;
  left << std::ifstream(target).rdbuf();
  EXPECT_EQ(left.str(), "root's own\n");
  std::error_code missing;
  for (const char* file : {"check.py", "corpus.jsonl"}) EXPECT_EQ(fs::read_symlink(theirs / file, missing), target);
  fs::remove_all(temp);
}

}  // namespace
