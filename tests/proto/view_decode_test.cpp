/*
 * Tests decoding into views by holding it against the owning decode of the same bytes.
 * view_disagreement yields an empty string when the two agree, so broken inputs serve as well as
 * valid ones. Further tests cover how arena room grows, which decides whether a list can be
 * extended where it stands, and how views compare with messages. A view refers to both the input
 * and the arena, so each test keeps the two alive while it uses the view.
 */
#include "tessel/proto/view_decode.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../messages/builders.hpp"
#include "../support/hex.hpp"
#include "../support/view_agreement.hpp"
#include "sample_messages.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/proto/view_equal.hpp"

namespace tessel::test {
namespace {

struct AgreementCase {
  const char* name;
  const char* input;  // length-delimited Sample, in hexadecimal
};

// The view decode fails where the owning decode fails, with the same description and path, and otherwise makes
// a view equal to the owning decode's message, merging occurrences by the same rules.
TEST(ViewDecode, AgreesWithTheOwningDecode) {
  // Each input starts with the length of the body, and each field with the key (number << 3) |
  // wire type. In "06 0A 01 61 0A 01 62" six bytes follow, holding field 1 twice, first "a" and
  // then "b". Numbers from 16 up need a two-byte key: 8A 01 is 138, or 17 << 3 | 2, the string
  // member of the oneof, and A2 01 is its message member, 20.
  const AgreementCase cases[] = {
      {"empty message", "00"},
      {"trailing bytes ignored", "00 FF FF"},
      {"every scalar kind",
       "1E 18 01 20 AC 02 28 05 30 FF FF FF FF 0F 38 02 45 00 00 80 3F 48 07 50 00 9D 01 00 00 00 00"},
      {"strings and bytes", "0F 0A 01 61 12 02 00 FF 5A 00 6A 00 AA 01 01 05"},
      {"later singular value replaces", "06 0A 01 61 0A 01 62"},
      {"repeated strings split into two runs", "08 6A 01 61 18 01 6A 01 62"},
      {"repeated messages split into three runs", "0E 72 02 10 01 18 01 72 02 10 02 18 00 72 00"},
      {"a run of strings longer than its first array",
       "1E 6A 01 61 6A 01 62 6A 01 63 6A 01 64 6A 01 65 6A 01 66 6A 01 67 6A 01 68 6A 01 69 6A 01 6A"},
      {"repeated strings around a message made between them",
       "14 6A 01 61 6A 01 62 62 00 6A 01 63 6A 01 64 6A 01 65 6A 01 66"},
      {"a run of map entries longer than its first array",
       "30 7A 06 0A 01 61 12 01 31 7A 06 0A 01 62 12 01 31 7A 06 0A 01 63 12 01 31 7A 06 0A 01 64 12 01 31 7A 06 0A 01 "
       "65 12 01 31 7A 06 0A 01 66 12 01 31"},
      {"singular message occurrences merge", "09 62 03 0A 01 61 62 02 10 05"},
      {"oneof switches member", "07 8A 01 01 61 A2 01 00"},
      {"oneof switches member and back", "0C 8A 01 01 61 A2 01 02 10 01 8A 01 00"},
      {"oneof same member merges", "0B A2 01 03 0A 01 61 A2 01 02 10 05"},
      {"map key repeated: the last entry wins", "10 7A 06 0A 01 61 12 01 31 7A 06 0A 01 61 12 01 32"},
      {"map entries out of key order",
       "1A 7A 06 0A 01 62 12 01 31 7A 06 0A 01 61 12 01 32 7A 06 0A 01 62 12 01 33 7A 00"},
      {"map of messages: the last entry of a key replaces its value",
       "13 82 01 08 0A 01 6B 12 03 0A 01 61 82 01 05 0A 01 6B 12 00"},
      {"map entry value repeated within the entry merges", "0E 82 01 0B 12 02 10 01 12 03 0A 01 61 0A 00"},
      {"unknown fields of every wire type",
       "1A 98 06 96 01 99 06 01 02 03 04 05 06 07 08 9A 06 01 00 9D 06 01 02 03 04 18 01"},
      {"unknown group", "0A 9B 06 08 01 12 00 9C 06 18 01"},
      {"empty input", ""},
      {"length beyond the input", "05 0A 01 61"},
      {"nested message read past its own end", "05 62 01 0A 01 61"},
      {"truncated repeated message", "06 72 00 72 05 10 01"},
      {"truncated varint", "02 20 80"},
      {"truncated float", "03 45 00 00"},
      {"truncated map entry", "04 7A 05 0A 01"},
      {"key 0", "01 00"},
      {"wire type 7", "01 0F"},
      {"key above 32 bits", "05 80 80 80 80 10"},
      {"string field as a varint", "02 08 00"},
      {"message field as fixed32", "05 65 00 00 00 00"},
      {"repeated field as a varint", "02 70 00"},
      {"oneof member as a varint", "03 A0 01 00"},
      {"map field as a varint", "02 78 00"},
      {"map value of another wire type", "05 7A 03 10 01 00"},
      {"map key of another wire type", "04 7A 02 08 01"},
      {"key in more bytes than it needs", "04 8A 00 01 61"},
      {"key in more bytes than it needs, of another wire type", "03 88 00 00"},
      {"string not UTF-8", "03 0A 01 FF"},
      {"nested string not UTF-8", "05 62 03 0A 01 FF"},
      {"map key not UTF-8", "05 7A 03 0A 01 FF"},
      {"oneof string not UTF-8", "04 8A 01 01 FF"},
      {"repeated string not UTF-8 in the second run", "07 6A 00 18 01 6A 01 C0"},
      {"bytes need not be UTF-8", "03 12 01 FF"},
      {"end group outside a group", "02 9C 06"},
      {"group without its end", "02 9B 06"},
      {"error after a good repeated run", "05 72 00 72 00 FF"},
  };
  for (const AgreementCase& c : cases) {
    // Names the case in a failure, as the compared strings alone do not tell which input was
    // decoded.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(view_disagreement<Sample>(from_hex(c.input)), "");
  }
}

// Room grows in place only while nothing was made after it and its block has the space; what is made next comes
// after its new end, and what it held stays.
TEST(Arena, GrowsRoomInPlaceOnlyWhileItIsTheLastThingMade) {
  proto::Arena arena(256);
  int* numbers = arena.make_room<int>(4);
  for (int i = 0; i < 4; ++i) numbers[i] = i + 1;
  // An assertion that stops the test, because the loop below writes to elements 4 to 7, which
  // belong to the room only if it has grown.
  ASSERT_TRUE(arena.grow_in_place(numbers, 4, 8));
  for (int i = 4; i < 8; ++i) numbers[i] = i + 1;
  int* next = arena.make<int>();
  EXPECT_EQ(*next, 0);
  EXPECT_EQ(std::vector<int>(numbers, numbers + 8), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // The next object must start at or after the new end; starting at the old end would overlap
  // elements 4 to 7.
  EXPECT_GE(next, numbers + 8);
  // Refused because next now stands behind the room, even though the block may have space left.
  EXPECT_FALSE(arena.grow_in_place(numbers, 8, 16));
  // Here next is the last thing made, so only the space can be lacking: 1000 ints take far more
  // than the 256 bytes the arena was given.
  EXPECT_FALSE(arena.grow_in_place(next, 1, 1000));
}

// What is made in one lane does not end the growth of room in the other, and room grows only in its own lane.
TEST(Arena, GrowsRoomInItsLaneWhileTheOtherLaneMakesThings) {
  proto::Arena arena(256);
  int* numbers = arena.make_room<int>(4, proto::Arena::Lane::arrays);
  for (int i = 0; i < 4; ++i) numbers[i] = i + 1;
  int* made = arena.make<int>();
  // Without a lane argument the request goes to the default lane, where numbers was not made, so
  // it must be refused.
  EXPECT_FALSE(arena.grow_in_place(numbers, 4, 8));
  ASSERT_TRUE(arena.grow_in_place(numbers, 4, 8, proto::Arena::Lane::arrays));
  for (int i = 4; i < 8; ++i) numbers[i] = i + 1;
  // Either side will do, as the test does not fix where the lanes lie to each other, only that the
  // grown room does not cover the other object.
  EXPECT_TRUE(made < numbers || made >= numbers + 8);
  // Growth of the array has not ended the growth of made, which is still the last thing in its own
  // lane.
  EXPECT_TRUE(arena.grow_in_place(made, 1, 2));
  EXPECT_EQ(std::vector<int>(numbers, numbers + 8), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// Runs of messages that make arrays of their own, long enough to outgrow their first array and split into runs.
TEST(ViewDecode, AgreesOnRunsOfMessagesThatMakeArrays) {
  std::string run;
  // Each child takes 8 bytes: key 12, length 6, level 1, then a nested child of 2 bytes with level
  // 2. Every element therefore makes an array of its own while the outer list is still growing.
  for (int i = 0; i < 6; ++i) run += from_hex("12 06 08 01 12 02 08 02");  // a child of level 1 with a child of level 2
  // The first input is one run of 48 bytes. The second puts a level field of 2 bytes between two
  // such runs, hence the length 2 * 48 + 2 = 98, and the list must be joined across the gap.
  const std::string inputs[] = {
      varint_bytes(run.size()) + run,
      varint_bytes(2 * run.size() + 2) + run + from_hex("08 07") + run,
  };
  for (const std::string& input : inputs) EXPECT_EQ(view_disagreement<Nested>(input), "");
}

TEST(ViewDecode, KeepsTheRecursionBudget) {
  std::string groups;
  // The bytes 9B 06 open a group of field 99, which Nested does not have. The groups are never
  // closed, so skipping them goes one level deeper with each.
  for (int i = 0; i < 1000; ++i) groups += "\x9b\x06";
  const std::string inputs[] = {
      nested_levels(100, "\x08\x07"),        // the deepest level the budget allows
      nested_levels(101, ""),                // one level more
      nested_levels(100, "\x18\x01"),        // a field to skip at the last level
      varint_bytes(groups.size()) + groups,  // groups nested past the budget
  };
  // Only agreement is asserted here: the view decode must accept and refuse at the same depth as
  // the owning decode.
  for (const std::string& input : inputs) EXPECT_EQ(view_disagreement<Nested>(input), "");
}

// Lets the list below set the oneof within an expression: a std::string argument selects the first
// member and an Inner the second.
Sample sample_with_choice(proto::Oneof<std::string, Inner> choice) {
  Sample s;
  s.choice = std::move(choice);
  return s;
}

// A view equals a message, or another view, exactly when the message it was decoded from does.
TEST(ViewDecode, EqualsAMessageExactlyWhereTheOwningDecodeDoes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Neighbouring samples differ in small ways that a comparison could miss: present but empty
  // against absent, one empty list element against two, the same elements in another order, and
  // map entries that differ only in the value.
  const std::vector<Sample> samples = {
      {},
      {.text = "a"},
      {.text = "b"},
      {.blob = std::string("\0", 1)},
      {.flag = true},
      {.u64 = 1},
      {.i32 = -1},
      {.ratio = 1.5f},
      {.ratio = nan},
      {.colour = Colour::Green},
      {.maybe_count = 0},
      {.maybe_text = ""},
      {.inner = Inner{}},
      {.inner = Inner{.number = 1}},
      {.names = {""}},
      {.names = {"", ""}},
      {.items = {Inner{}, Inner{.text = "x"}}},
      {.items = {Inner{.text = "x"}, Inner{}}},
      {.files = {{"a", "1"}}},
      {.files = {{"a", "2"}}},
      {.files = {{"a", "1"}, {"b", ""}}},
      {.entries = {{"k", Inner{}}}},
      {.entries = {{"k", Inner{.number = 2}}}},
      {.maybe_ratio = 0.0f},
      {.blobs = {"x"}},
      sample_with_choice(std::string()),
      sample_with_choice(Inner{}),
      sample_with_choice(Inner{.text = "c"}),
  };
  std::vector<std::string> encoded;
  // All encodings are stored before the first is decoded. Short ones lie inside the string objects
  // themselves, so a vector that grew later would move them and leave the views pointing at freed
  // memory.
  for (const Sample& sample : samples) encoded.push_back(proto::encode_length_delimited(sample));
  proto::Arena arena;
  std::vector<const proto::View<Sample>*> views;
  for (const std::string& bytes : encoded) views.push_back(&proto::decode_view<Sample>(bytes, arena));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    for (std::size_t j = 0; j < samples.size(); ++j) {
      SCOPED_TRACE(testing::Message() << "sample " << i << " against " << j);
      // The expected value comes from comparing the messages, not from i == j, because the NaN
      // sample is unequal to itself.
      EXPECT_EQ(proto::equal(*views[i], samples[j]), samples[i] == samples[j]);
      EXPECT_EQ(proto::equal(*views[i], *views[j]), samples[i] == samples[j]);
    }
  }
}

// The strings and bytes of a view are views into the input; everything else is in the arena.
TEST(ViewDecode, HoldsStringsAsViewsIntoTheInput) {
  const std::string input = proto::encode_length_delimited(Sample{.text = std::string(40, 't'), .names = {"n"}});
  proto::Arena arena;
  const auto& view = proto::decode_view<Sample>(input, arena);
  const std::string_view text = proto::view_field<0>(view);
  EXPECT_EQ(text, std::string(40, 't'));
  // The whole range of the text must lie within the input, which a copy in the arena would not.
  EXPECT_GE(text.data(), input.data());
  EXPECT_LE(text.data() + text.size(), input.data() + input.size());
  // Position 12 in the table is names, the field with number 13.
  EXPECT_EQ(proto::view_field<12>(view).size, 1u);
}

TEST(ViewDecode, AgreesOnRoomsAndCommits) {
  DataRoom room{.id = "room", .name = "Room", .description = "a room"};
  room.governance_protocol = governance(AffectedDataOwnersApprovePolicy{});
  // This reference points into the optional's value and holds as long as the configuration is not
  // emplaced or reset again.
  auto& elements = room.initial_configuration.emplace().elements;
  elements.push_back(element("leaf", node("Leaf", ComputeNodeLeaf{true})));
  // The 300 bytes of config need a length of two bytes, and so do the messages around them.
  elements.push_back(element("branch", node("Branch", ComputeNodeBranch{.config = std::string(300, '\x80'),
                                                                        .dependencies = {"leaf", "other"},
                                                                        .protocol = ComputeNodeProtocol{2},
                                                                        .attestation_specification_id = "enclave"})));
  elements.push_back(element("enclave", attestation(AttestationSpecificationIntelDcap{.mrenclave = std::string(32, 'm'),
                                                                                      .dcap_root_ca_der = "ca"})));
  UserPermission user{.email = "u@x.org", .authentication_method_id = "auth"};
  user.permissions = {permission(ExecuteComputePermission{"branch"}), permission(RetrieveDataRoomPermission{})};
  elements.push_back(element("user", user));
  ConfigurationCommit commit{.id = "commit", .name = "c", .data_room_id = "\x01\x02", .data_room_history_pin = "pin"};
  commit.modifications = {modification(AddModification{elements[0]}), modification(DeleteModification{"gone"})};

  const std::string room_bytes = proto::encode_length_delimited(room);
  const std::string commit_bytes = proto::encode_length_delimited(commit);
  EXPECT_EQ(view_disagreement<DataRoom>(room_bytes), "");
  EXPECT_EQ(view_disagreement<ConfigurationCommit>(commit_bytes), "");
  // The body cut anywhere and framed again: both decodes fail alike, at every depth.
  const std::string_view body = proto::delimited_body(room_bytes);
  // The new length always matches the cut, so a failure comes from a field broken inside the body
  // and not from the outer frame. Size 0 is an empty message; the full size is left out because
  // the uncut room was compared above.
  for (std::size_t size = 0; size < body.size(); ++size) {
    EXPECT_EQ(view_disagreement<DataRoom>(varint_bytes(size) + std::string(body.substr(0, size))), "") << size;
  }
  proto::Arena arena;
  // Guards against a comparison that always says yes: a filled room must not equal an empty one.
  EXPECT_FALSE(proto::equal(proto::decode_view<DataRoom>(room_bytes, arena), DataRoom{}));
}

}  // namespace
}  // namespace tessel::test
