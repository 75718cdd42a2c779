/*
 * Pins down how a history pin is computed and what it selects. Point 0 hashes the room id alone,
 * and point n hashes the id followed by the digests of the first n commits. A commit names one of
 * these points by its pin, and compiling it returns a context with one more point, so the tests
 * pass the context from one compilation to the next. The later tests look at participants as they
 * stood at a given point and at how grants are stored.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine_fake_version.hpp"
#include "tessel/data_science/history/history_pin.hpp"
#include "tessel/util/sha256.hpp"

namespace tessel::test {
namespace {

using ::testing::ElementsAre;

// SHA-256 over the plain encoding, without a length prefix; a prefixed encoding would give other
// digests and so other pins.
std::string digest_of(const msg::ConfigurationCommit& commit) { return util::sha256(proto::encode(commit)); }

// Three commits compiled in a row, each against the newest point.
struct ThreeCommits {
  Context context = static_context();
  std::vector<msg::ConfigurationCommit> commits;

  ThreeCommits() {
    std::string pin = util::sha256(room_id_bytes());
    for (const char* id : {"a", "b", "c"}) {
      // The context is moved into the compiler and must be replaced from the result before it is
      // used again. The copy of the commit is taken first, while the result is still whole.
      auto compiled = compile(commit_at(pin, raw_leaf(id)), std::move(context));
      commits.push_back(compiled.configuration_commit);
      context = std::move(compiled.context);
      pin = context.history.back().history_pin;
    }
  }
};

// Three commits give four pins, since the list begins with point 0, which the context's history
// does not hold: history[0] is point 1.
TEST(HistoryPin, EveryPointHashesTheIdAndTheDigestsOfAllCommitsUpToIt) {
  const ThreeCommits room;
  const std::string id = room_id_bytes();
  const auto& c = room.commits;
  EXPECT_THAT(ds::list_history_pins(room.context, id),
              ElementsAre(util::sha256(id), util::sha256(id + digest_of(c[0])),
                          util::sha256(id + digest_of(c[0]) + digest_of(c[1])),
                          util::sha256(id + digest_of(c[0]) + digest_of(c[1]) + digest_of(c[2]))));
  // The hashed commit is the whole compiled commit, the pin it was written against included.
  EXPECT_EQ(c[1].data_room_history_pin, room.context.history[0].history_pin);
  EXPECT_EQ(c[0].data_room_id, id);
}

// With an empty id the start pin is the hash of no bytes, and point 1 is the hash of the commit's
// digest alone, as nothing precedes it.
TEST(HistoryPin, PointZeroOfAnEmptyIdIsTheDigestOfNoBytes) {
  Commit commit = commit_at(util::sha256(""), raw_leaf("a"));
  commit.enclave_data_room_id = "";
  const auto compiled = compile(commit, static_context());
  EXPECT_EQ(compiled.context.history[0].history_pin, util::sha256(digest_of(compiled.configuration_commit)));
}

TEST(HistoryPin, APinChainedFromThePreviousPinNamesNoPoint) {
  ThreeCommits room;
  const auto& history = room.context.history;
  // This would be the pin of point 2 if each pin were hashed from the one before, as sha256(pin 1
  // + digest 2). The real one is sha256(id + digest 1 + digest 2), so the compiler must refuse the
  // chained value.
  const std::string chained = util::sha256(history[0].history_pin + digest_of(room.commits[1]));
  ASSERT_NE(chained, history[1].history_pin);
  try {
    compile(commit_at(chained, raw_leaf("d")), room.context);
    FAIL() << "a chained pin was accepted";
  } catch (const CompileError& error) {
    EXPECT_EQ(error.message(), "History pin does not refer to an existing history");
  }
}

TEST(HistoryPin, OnlyExactly32BytesEqualToAListedPinNameAPoint) {
  const ThreeCommits room;
  const std::string id = room_id_bytes();
  const std::vector<ds::HistoryPin> pins = ds::list_history_pins(room.context, id);
  // A pin's place in the list is its point number, so looking up each listed pin must give back
  // its index.
  for (std::size_t point = 0; point < pins.size(); ++point) {
    EXPECT_EQ(ds::find_history_point(room.context, id, pins[point]), point);
  }
  const std::string pin = pins[2];
  // The lengths are 31, 33, 16 and 0: a prefix of a real pin and a real pin with a byte added must
  // fail just like unrelated bytes.
  for (const std::string& wrong : {pin.substr(0, 31), pin + "x", std::string(16, '\0'), std::string()}) {
    EXPECT_THROW(ds::find_history_point(room.context, id, wrong), CompileError) << wrong.size();
  }
  // Point 0 is that of the id bytes of the commit being compiled.
  EXPECT_THROW(ds::find_history_point(room.context, "other", pins[0]), CompileError);
}

// The pin is compared as decoded bytes, so the case of its hex digits leaves no trace in the
// compiled commit either.
TEST(HistoryPin, UpperCaseDigitsNameTheSamePoint) {
  const std::string pin = util::sha256(room_id_bytes());
  Commit upper = commit_at(pin, raw_leaf("a"));
  // std::toupper is undefined for negative values other than EOF, hence the cast through unsigned
  // char.
  for (char& c : upper.history_pin) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(compile(upper, static_context()).configuration_commit,
            compile(commit_at(pin, raw_leaf("a")), static_context()).configuration_commit);
}

TEST(HistoryPin, CommitsCompiledInTheOtherOrderGiveAnotherPinForPointTwo) {
  // Both commits name the start point, which stays valid after the first is compiled. Their own
  // bytes are thus the same in either order, and only the order of the digests in the hash can
  // change the final pin.
  const auto pin_after = [](const char* first, const char* second) {
    const std::string start = util::sha256(room_id_bytes());
    auto one = compile(commit_at(start, raw_leaf(first)), static_context());
    auto two = compile(commit_at(start, raw_leaf(second)), std::move(one.context));
    return two.context.history.back().history_pin;
  };
  EXPECT_NE(pin_after("a", "b"), pin_after("b", "a"));
  EXPECT_EQ(pin_after("a", "b"), pin_after("a", "b"));
}

TEST(HistoryPin, CheckHistoryPinGivesTheParticipantOfThePointThatThePinNames) {
  Context context = static_context();
  const std::string id = room_id_bytes();
  const std::string start = util::sha256(id);
  auto first = compile(commit_at(start, raw_leaf("a"), {"owner@x", "new@x"}), std::move(context));
  context = std::move(first.context);

  // Being absent at a valid point gives nullopt, whereas a pin that names no point throws, as the
  // last check shows with 31 bytes.
  EXPECT_EQ(ds::check_history_pin(context, id, start, "new@x"), std::nullopt);
  const std::optional<ds::Participant> then = ds::check_history_pin(context, id, start, "owner@x");
  ASSERT_NE(then, std::nullopt);
  EXPECT_EQ(then->permissions.size(), 1u);

  const std::string after = context.history[0].history_pin;
  ASSERT_NE(ds::check_history_pin(context, id, after, "new@x"), std::nullopt);
  // One permission comes from the small configuration and the second from the commit, which lists
  // owner@x as an analyst.
  EXPECT_EQ(ds::check_history_pin(context, id, after, "owner@x")->permissions.size(), 2u);
  EXPECT_EQ(ds::check_history_pin(context, id, after, "OWNER@x"), std::nullopt);
  EXPECT_THROW(ds::check_history_pin(context, id, after.substr(1), "owner@x"), CompileError);
}

TEST(HistoryPin, APointGivesTheLaterOfTwoEqualUsersAndTheListKeepsBoth) {
  Context context;
  context.participants =
      ds::context_participants({analyst_of("u", "first"), analyst_of("v", "x"), analyst_of("u", "second")});
  context.timelines = ds::initial_timelines(context.participants);
  // Three participants but two timelines: the two entries for "u" share one.
  ASSERT_EQ(context.timelines.size(), 2u);
  EXPECT_EQ(ds::participant_at(context, 0, "u"), ds::to_participant(context.participants[2]));

  // A later commit grants the first of the two; the point after it still gives the second as it was.
  const auto [granted, is_new] = ds::grant_permission(context, 1, "u", ds::AnalystPermission{.node_id = "n"});
  EXPECT_FALSE(is_new);
  EXPECT_EQ(&granted, &context.participants[0]);
  EXPECT_EQ(ds::participant_at(context, 1, "u"), analyst_of("u", "second"));
  EXPECT_EQ(context.participants.size(), 3u);
}

// A commit's call must not cost more as the history grows: granting a permission to a
// participant whose context the caller keeps shares the permissions it had, copying none.
TEST(HistoryPin, AGrantSharesThePermissionsAParticipantHadWithTheContextBefore) {
  Context context;
  context.participants = ds::context_participants({analyst_of("u", "first")});
  context.timelines = ds::initial_timelines(context.participants);
  for (std::size_t point = 1; point <= 2000; ++point) {
    // This copy keeps the earlier permissions in use during the grant, so sharing them cannot be
    // confused with extending a list that nobody else holds.
    const Context before = context;
    ds::grant_permission(context, point, "u", ds::AnalystPermission{.node_id = "n" + std::to_string(point)});
    const auto& had = before.participants[0].permissions;
    const auto& has = context.participants[0].permissions;
    ASSERT_EQ(has.size(), had.size() + 1);
    // Addresses are compared, not values, because a copy would have equal values. First, middle
    // and last stand in for the whole list, which keeps 2000 rounds quick.
    for (std::size_t k : {std::size_t{0}, had.size() / 2, had.size() - 1}) ASSERT_EQ(&has[k], &had[k]) << point;
  }
  // The initial permission plus grants 1 to 1000 make 1001; the thousand later grants must not
  // show at this point.
  EXPECT_EQ(ds::participant_at(context, 1000, "u")->permissions.size(), 1001u);
}

}  // namespace
}  // namespace tessel::test
