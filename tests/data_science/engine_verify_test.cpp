/*
 * Checks verification, which compiles the high-level document again and compares the result with
 * the low-level messages given. Equal messages pass silently; a difference throws a
 * VerificationError that prints the given side first and the recompiled side second. If the
 * document itself does not compile, the compiler's message is wrapped as an encoding failure and
 * no comparison is shown. The tests compile a document, alter the result and feed it back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "../support/commit_texts.hpp"
#include "engine_fake_version.hpp"
#include "tessel/proto/debug_text.hpp"
#include "tessel/util/sha256.hpp"

namespace tessel::test {
namespace {

using ::testing::StartsWith;

TEST(EngineVerifyCommit, TheCompiledCommitVerifiesAndVerifyingLeavesTheContext) {
  const Context context = static_context();
  const Commit commit = commit_at(start_pin, raw_leaf("a"), {"owner@x"});
  const auto compiled = compile(commit, context);
  EXPECT_NO_THROW(verify_commit(compiled.configuration_commit, commit, context));
  // Verifying compiles the commit too, which would add a point to the history, so that work must
  // happen on a copy of the context.
  EXPECT_TRUE(context.history.empty());
}

TEST(EngineVerifyCommit, ADifferenceShowsTheGivenCommitFirst) {
  const Commit commit = commit_at(start_pin, raw_leaf("a"), {"owner@x", "new@x"});
  const auto compiled = compile(commit, static_context()).configuration_commit;
  auto pin_changed = compiled;
  // Flipping one bit of one pin byte is the smallest change. The swapped commit holds the same
  // modifications in another order, which must count as a difference as well.
  pin_changed.data_room_history_pin[5] ^= 1;
  auto swapped = compiled;
  std::swap(swapped.modifications[0], swapped.modifications[1]);
  for (const auto& given : {pin_changed, swapped}) {
    EXPECT_EQ(message_of<VerificationError>([&] { verify_commit(given, commit, static_context()); }),
              "Expected: " + proto::debug_text(given) + " but got: " + proto::debug_text(compiled));
  }
}

TEST(EngineVerifyCommit, AFailedRecompilationIsAnEncodingFailure) {
  // The pin has the right length of 32 bytes but matches no point, so compilation fails and the
  // empty given commit is never compared.
  const Commit commit = commit_at(std::string(32, 'x'), raw_leaf("a"));
  EXPECT_EQ(message_of<VerificationError>([&] { verify_commit({}, commit, static_context()); }),
            "encoding to encoded type failed: History pin does not refer to an existing history");
}

TEST(EngineVerifyDataRoom, OnlyTheRoomWithExactlyItsCommitsInOrderVerifies) {
  // Both commits are written against the start pin, so each would compile in either position; only
  // the comparison can reject the swapped list.
  const Room room{interactive_room({commit_at(start_pin, raw_leaf("a")), commit_at(start_pin, raw_leaf("b"))})};
  const auto compiled = compile_data_room(room);
  const auto& commits = compiled.commits;
  const auto verify = [&](std::vector<msg::ConfigurationCommit> given) {
    return message_of<VerificationError>([&] { verify_data_room({compiled.data_room, std::move(given)}, room); });
  };
  EXPECT_EQ(verify(commits), "no error");
  // Room and commits are printed together as one tuple, the form in which the verifier's message
  // shows them.
  const std::string recompiled = proto::debug_text(std::tie(compiled.data_room, commits));
  for (const auto& given :
       {std::vector{commits[1], commits[0]}, std::vector{commits[0]}, std::vector<msg::ConfigurationCommit>{}}) {
    EXPECT_EQ(verify(given),
              "Expected: " + proto::debug_text(std::tie(compiled.data_room, given)) + " but got: " + recompiled);
  }
}

// One empty extra commit is enough to fail, and so is a room message that has the right id but
// nothing else set.
TEST(EngineVerifyDataRoom, AStaticRoomVerifiesOnlyWithoutCommitsAndAnAbsentConfigurationDiffers) {
  const Room room{small_configuration()};
  const auto compiled = compile_data_room(room);
  const auto verify = [&](ds::LowLevelDataRoom given) {
    return message_of<VerificationError>([&] { verify_data_room(given, room); });
  };
  EXPECT_EQ(verify({compiled.data_room, {}}), "no error");
  EXPECT_THAT(verify({compiled.data_room, {msg::ConfigurationCommit{}}}),
              StartsWith("Expected: (DataRoom { id: \"room\""));
  EXPECT_THAT(verify({msg::DataRoom{.id = "room"}, {}}), StartsWith("Expected: (DataRoom { id: \"room\", name: \"\""));

  // The added analyst refers to a node the configuration lacks, so recompiling throws before the
  // empty given room is looked at.
  Configuration broken = small_configuration();
  broken.participants.push_back(analyst_of("u", "missing"));
  EXPECT_EQ(message_of<VerificationError>([&] { verify_data_room({}, Room{broken}); }),
            "encoding to encoded type failed: No node found for 'missing'");
}

}  // namespace
}  // namespace tessel::test
