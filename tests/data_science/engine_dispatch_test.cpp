/*
 * Checks how the versioned entry points pick a version and in which order they report failures.
 * The helpers build minimal JSON documents under a version key and length-delimited messages that
 * the cases then spoil in one or more places. The error that comes back shows how far a call got:
 * low-level bytes first, then high-level JSON, then the version, then compilation or comparison.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/commit_texts.hpp"
#include "engine_fake_version.hpp"
#include "tessel/data_science/dispatch.hpp"
#include "tessel/data_science/engine/version_compiler.hpp"

namespace tessel::test {
namespace {

using ::testing::StartsWith;

// The pin "00" is a single byte and so can never equal a SHA-256 digest. A commit that passes
// decoding and the version check therefore stops in the compiler with the history pin error, which
// the tests take as proof that they got there.
std::string commit_json(const char* version) {
  return std::string(R"({")") + version +
         R"(":{"id":"c","name":"n","enclaveDataRoomId":"0a","historyPin":"00","kind":{"addComputation":{)"
         R"("node":{"id":"a","name":"A","kind":{"leaf":{"isRequired":true,"kind":{"raw":{}}}}},)"
         R"("analysts":[],"enclaveSpecifications":[]}}}})";
}

std::string room_json(const char* version) {
  return std::string(R"({")") + version +
         R"(":{"static":{"id":"r","title":"t","description":"d","participants":[],"nodes":[],)"
         R"("enableDevelopment":false,"enclaveRootCertificatePem":"","enclaveSpecifications":[],)"
         R"("dcrSecretIdBase64":null,"enableServersideWasmValidation":false,"enableTestDatasets":false,)"
         R"("enablePostWorker":false,"enableSqliteWorker":false,"enableSafePythonWorkerStacktrace":false,)"
         R"("enableAllowEmptyFilesInValidation":false,"enableAirlock":false}}})";
}

ds::DataScienceCommit commit(const char* version) { return ds::deserialize_commit_versioned(commit_json(version)); }

// An empty context of document version V.
template <int V>
ds::CommitCompileContext context() {
  return ds::CompileContext<V>{};
}

// The length prefix bounds each message, so the cases can append bytes after it and still have
// valid input.
const std::string valid_commit = proto::encode_length_delimited(msg::ConfigurationCommit{.id = "c"});
const std::string valid_room = proto::encode_length_delimited(msg::DataRoom{.id = "r"});

TEST(Dispatch, ContextsCarryTheirVersion) {
  EXPECT_EQ(context<4>().version(), 4);
  EXPECT_EQ(context<16>().version(), 16);
  EXPECT_EQ(commit("v10").version(), 10);
}

// A mismatch is refused in both directions: a commit older than its context (12 against 13) and a
// newer one (10 against 9).
TEST(Dispatch, ACommitIsCompiledOnlyAgainstAContextOfItsVersion) {
  EXPECT_EQ(message_of([] { ds::compile_commit_versioned(commit("v12"), context<13>()); }),
            "Incompatible compile context");
  EXPECT_EQ(message_of([] { ds::compile_commit_versioned(commit("v10"), context<9>()); }),
            "Incompatible compile context");
  // Of the same version, it reaches that version's commit compiler.
  EXPECT_EQ(message_of([] { ds::compile_commit_versioned(commit("v16"), context<16>()); }),
            "History pin does not refer to an existing history");
}

TEST(Dispatch, VerifyCommitChecksLowLevelThenHighLevelThenTheVersion) {
  const std::string other = commit_json("v15");
  struct Case {
    std::string low_level;
    std::string high_level;
    std::string error;
  };
  // Where a row is wrong in two places, the earlier step must win. "\x05\x0a" announces five bytes
  // but holds one, so it fails before the v15 text beside it matters, and the stray "x" is
  // reported before the version of its text. The last row gets as far as the compiler, because
  // bytes after the message and whitespace after the JSON are accepted.
  const Case cases[] = {
      {"", "{", "failed to decode ConfigurationCommit: DecodeError { description: "},
      {"\x05\x0a", other, "failed to decode ConfigurationCommit: DecodeError { description: "},
      {valid_commit, "{", "Failed to decode input header: Error(\"EOF while parsing"},
      {valid_commit, other + " x", "Failed to decode input header: Error(\"trailing characters\", line: 1, column: "},
      {valid_commit, other, "Incompatible commit version"},
      {valid_commit + "trailing", commit_json("v16") + " \n\t\r",
       "encoding to encoded type failed: History pin does not refer to an existing history"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(
        message_of([&] { ds::verify_configuration_commit_versioned(c.low_level, c.high_level, context<16>()); }),
        StartsWith(c.error))
        << c.error;
  }
}

TEST(Dispatch, VerifyDataRoomDecodesTheRoomThenEachCommitThenTheHighLevelRoom) {
  const std::string room = room_json("v16");
  struct Case {
    std::string low_level_room;
    std::vector<std::string> commits;
    std::string high_level;
    std::string error;
  };
  // In the second row "\x01" announces one byte that is not there, and this is reported ahead of
  // the empty high-level text. The last row decodes in spite of its trailing bytes and fails only
  // in the comparison, since a static room has no commits and one is given.
  const Case cases[] = {
      {"", {""}, "", "failed to decode DataRoom: DecodeError { description: "},
      {valid_room, {valid_commit, "\x01", ""}, "", "failed to decode ConfigurationCommit: DecodeError { description: "},
      {valid_room, {valid_commit}, "[]", "Failed to decode input: Error(\""},
      {valid_room, {}, room + "!", "Failed to decode input: Error(\"trailing characters\""},
      {valid_room + "\x01", {valid_commit + "\x02"}, room + "\n", "Expected: (DataRoom {"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(message_of([&] { ds::verify_data_room_versioned(c.low_level_room, c.commits, c.high_level); }),
                StartsWith(c.error))
        << c.error;
  }
}

}  // namespace
}  // namespace tessel::test
