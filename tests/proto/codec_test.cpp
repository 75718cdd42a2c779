/*
 * Tests the codec against the protobuf wire rules with the message types Sample, Inner and Nested.
 * Tables of hexadecimal input cover encoding, decoding and decode errors; an encoded value is also
 * decoded and encoded again, so both directions have to agree. Static assertions check the field
 * numbers the codec derives from member pointers. The last tests cover the error texts and the
 * recursion budget, for known nested messages as well as for skipped groups.
 */
#include "tessel/proto/codec.hpp"

#include <array>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "../support/hex.hpp"
#include "sample_messages.hpp"

namespace tessel::test {
namespace {

using proto::decode_length_delimited;
using proto::encode;
using proto::encode_length_delimited;

// Selects the alternative by index, not by type. Index 0 stands for no member, so index 1 is the
// string, field 17.
Sample with_text_choice(std::string text) {
  Sample s;
  s.choice.emplace<1>(std::move(text));
  return s;
}

// Index 2 is the message alternative, field 20. An empty Inner still selects it and encodes as A2
// 01 00.
Sample with_item_choice(Inner item) {
  Sample s;
  s.choice.emplace<2>(std::move(item));
  return s;
}

struct SampleEncodeCase {
  const char* name;
  Sample message;
  // Hexadecimal body without the length prefix, so a message at its defaults has an empty string
  // here.
  const char* body;
};

// Every kind: defaults left out, present optional values written even at their default,
// repeated elements written even when empty, maps in key order.
TEST(Codec, EncodesEachKindByTheWireRules) {
  // A key is the field number times 8 plus the wire type, written as a varint: field 21 with wire
  // type 2 is 170, hence AA 01, and the float's 45 is field 8 with wire type 5. Negative int32
  // values are widened to 64 bits and take ten bytes. In a map entry, key and value are fields 1
  // and 2, and each is left out at its default.
  const SampleEncodeCase cases[] = {
      {"all defaults", Sample{}, ""},
      {"string", Sample{.text = "a"}, "0A 01 61"},
      {"bytes", Sample{.blob = std::string("\0\xff", 2)}, "12 02 00 FF"},
      {"bool", Sample{.flag = true}, "18 01"},
      {"uint32 of two bytes", Sample{.u32 = 300}, "20 AC 02"},
      {"uint64 maximum", Sample{.u64 = std::numeric_limits<std::uint64_t>::max()}, "28 FF FF FF FF FF FF FF FF FF 01"},
      {"negative int32 sign-extended", Sample{.i32 = -1}, "30 FF FF FF FF FF FF FF FF FF 01"},
      {"negative int64", Sample{.i64 = -2}, "38 FE FF FF FF FF FF FF FF FF 01"},
      {"float", Sample{.ratio = 1.0f}, "45 00 00 80 3F"},
      {"negative zero float is the default", Sample{.ratio = -0.0f}, ""},
      {"NaN float is written", Sample{.ratio = std::numeric_limits<float>::quiet_NaN()}, "45 00 00 C0 7F"},
      {"enumeration", Sample{.colour = Colour::Green}, "48 01"},
      {"unlisted enumeration number", Sample{.colour = static_cast<Colour>(7)}, "48 07"},
      {"present optional zero", Sample{.maybe_count = 0}, "50 00"},
      {"present optional empty string", Sample{.maybe_text = ""}, "5A 00"},
      {"present empty message", Sample{.inner = Inner{}}, "62 00"},
      {"present message", Sample{.inner = Inner{"x", 5}}, "62 05 0A 01 78 10 05"},
      {"repeated strings with an empty one", Sample{.names = {"", "b"}}, "6A 00 6A 01 62"},
      {"repeated messages", Sample{.items = {Inner{}, Inner{"x", 0}}}, "72 00 72 03 0A 01 78"},
      {"repeated bytes", Sample{.blobs = {"", "\x05"}}, "AA 01 00 AA 01 01 05"},
      {"map in key order, empty value left out", Sample{.files = {{"b", ""}, {"a", "1"}}},
       "7A 06 0A 01 61 12 01 31 7A 03 0A 01 62"},
      {"map entry with an empty key", Sample{.files = {{"", "v"}}}, "7A 03 12 01 76"},
      {"map of messages, default value left out", Sample{.entries = {{"k", Inner{}}, {"m", Inner{"", 1}}}},
       "82 01 03 0A 01 6B 82 01 07 0A 01 6D 12 02 10 01"},
      {"present optional float zero", Sample{.maybe_ratio = 0.0f}, "9D 01 00 00 00 00"},
      {"oneof string member, empty", with_text_choice(""), "8A 01 00"},
      {"oneof message member, empty", with_item_choice({}), "A2 01 00"},
  };
  for (const SampleEncodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string body = from_hex(c.body);
    EXPECT_EQ(to_hex(encode(c.message)), to_hex(body));
    // The length is computed separately from the bytes and must match them, because an encoded
    // length goes in front of the body it announces.
    EXPECT_EQ(proto::encoded_length(c.message), body.size());
    const std::string framed = encode_length_delimited(c.message);
    // Compares the tail, so the size of the prefix does not matter here; the prefix itself is
    // checked in the framing test further down.
    EXPECT_EQ(to_hex(framed.substr(framed.size() - body.size())), to_hex(body));
    // Re-encoding what was decoded compares the values (NaN included).
    EXPECT_EQ(to_hex(encode(decode_length_delimited<Sample>(framed))), to_hex(body));
  }
}

// Writers that write bytes without a table take their numbers from it: members of one type are told apart by the
// member they name, and a oneof's members by their alternative.
static_assert(proto::number_of<&Sample::text> == 1 && proto::number_of<&Sample::blob> == 2);
// Lists of strings and of bytes differ by the member pointer, not by their element type, so each
// must give its own number.
static_assert(proto::number_of<&Sample::names> == 13 && proto::number_of<&Sample::blobs> == 21);
static_assert(proto::number_of<&Sample::files> == 15 && proto::number_of<&Sample::entries> == 16);
// Numbers belong to the message type of the member pointer: Inner counts its fields separately
// from Sample.
static_assert(proto::number_of<&Sample::maybe_ratio> == 19 && proto::number_of<&Inner::number> == 2);
// A oneof is one member of the struct with several field numbers, so the alternative's type is
// needed to pick one.
static_assert(proto::member_number_of<&Sample::choice, std::string> == 17);
static_assert(proto::member_number_of<&Sample::choice, Inner> == 20);
// The array is indexed like the variant. Its first entry belongs to the state without a member,
// and 0 can mark it because it is not a valid field number.
static_assert(proto::member_numbers_of<&Sample::choice> == std::array<std::uint32_t, 3>{0, 17, 20});

TEST(Codec, WritesAOneofAtItsLowestMemberNumber) {
  // Member 20 is set; the oneof (members 17 and 20) still goes before field 19.
  Sample s = with_item_choice({});
  s.maybe_ratio = 0.0f;
  // The key A2 01 is field 20 and 9D 01 is field 19, so the bytes are not in numeric order. The
  // place of the oneof is fixed by its lowest member, 17, whichever member is set.
  EXPECT_EQ(to_hex(encode(s)), "A2 01 00 9D 01 00 00 00 00");
}

TEST(Codec, FramesWithTheVarintOfTheBodyLength) {
  EXPECT_EQ(to_hex(encode_length_delimited(Sample{})), "00");
  const Sample long_text{.text = std::string(200, 'x')};
  const std::string framed = encode_length_delimited(long_text);
  // The text field has a one-byte key, a two-byte length and 200 characters, 203 bytes together.
  // 203 is 128 + 75, so the prefix is CB 01; likewise 200 is 128 + 72 and becomes C8 01.
  EXPECT_EQ(framed.size(), 2 + 203u);
  EXPECT_EQ(to_hex(framed.substr(0, 5)), "CB 01 0A C8 01");
}

// The input may hold forms the encoder does not produce, such as fields out of order or keys
// longer than needed. That is why these rows compare decoded values and do not encode them again.
struct SampleDecodeCase {
  const char* name;
  const char* input;  // length-delimited
  Sample expected;
};

TEST(Codec, MergesOccurrencesByTheDecodeRules) {
  // Expected when field 12 occurs twice, first with the text and then with the number: the second
  // occurrence adds to the first instead of replacing it. The oneof's message member follows the
  // same rule as long as the member stays the same.
  Sample merged_inner;
  merged_inner.inner = Inner{"a", 5};
  Sample two_items;
  two_items.choice.emplace<2>(Inner{"a", 5});
  // The uint32 row holds 2^32 + 5, of which the low 32 bits give 5; the int32 row holds 2^32 - 1,
  // whose low 32 bits read as -1. The unknown fields use number 99, for which 99 * 8 is 792, or 98
  // 06. Inside the skipped group, 08 01 would be a wrong wire type for Sample's field 1, so the
  // row also shows that a group's content is not matched against Sample's fields.
  const SampleDecodeCase cases[] = {
      {"empty message", "00", Sample{}},
      {"bytes after the framed message are ignored", "00 FF FF", Sample{}},
      {"any non-zero varint is true", "02 18 02", Sample{.flag = true}},
      {"uint32 keeps the low 32 bits", "06 20 85 80 80 80 10", Sample{.u32 = 5}},
      {"int32 keeps the low 32 bits as signed", "06 30 FF FF FF FF 0F", Sample{.i32 = -1}},
      {"ten-byte varint with a last byte of 1", "0B 28 FF FF FF FF FF FF FF FF FF 01",
       Sample{.u64 = std::numeric_limits<std::uint64_t>::max()}},
      {"unlisted enumeration number is kept", "02 48 07", Sample{.colour = static_cast<Colour>(7)}},
      {"bytes need not be UTF-8", "03 12 01 FF", Sample{.blob = "\xff"}},
      {"later singular value replaces", "06 0A 01 61 0A 01 62", Sample{.text = "b"}},
      {"repeated values append", "06 6A 01 61 6A 01 62", Sample{.names = {"a", "b"}}},
      {"repeated runs apart append in order", "08 6A 01 61 18 01 6A 01 62", Sample{.flag = true, .names = {"a", "b"}}},
      {"repeated messages apart append in order", "0A 72 02 10 01 18 01 72 02 10 02",
       Sample{.flag = true, .items = {Inner{.number = 1}, Inner{.number = 2}}}},
      {"shorter later string replaces a longer one",
       "19 0A 14 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 70 71 72 73 74 0A 01 62", Sample{.text = "b"}},
      {"longer later string replaces a shorter one",
       "19 0A 01 62 0A 14 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 70 71 72 73 74",
       Sample{.text = "abcdefghijklmnopqrst"}},
      {"two-byte varint", "03 20 96 01", Sample{.u32 = 150}},
      {"singular message occurrences merge", "09 62 03 0A 01 61 62 02 10 05", merged_inner},
      {"oneof: later member replaces", "07 8A 01 01 61 A2 01 00", with_item_choice({})},
      {"oneof: same member merges", "0B A2 01 03 0A 01 61 A2 01 02 10 05", two_items},
      {"map: later entry of a key replaces", "10 7A 06 0A 01 61 12 01 31 7A 06 0A 01 61 12 01 32",
       Sample{.files = {{"a", "2"}}}},
      {"unknown varint, fixed64, length-delimited, fixed32 are skipped",
       "1A 98 06 96 01 99 06 01 02 03 04 05 06 07 08 9A 06 01 00 9D 06 01 02 03 04 18 01", Sample{.flag = true}},
      {"unknown group is skipped with its fields", "0A 9B 06 08 01 12 00 9C 06 18 01", Sample{.flag = true}},
      {"fields in any order", "05 18 01 0A 01 61", Sample{.text = "a", .flag = true}},
      {"key in more bytes than it needs", "04 8A 00 01 61", Sample{.text = "a"}},
  };
  for (const SampleDecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_length_delimited<Sample>(from_hex(c.input)), c.expected);
  }
}

// A row names the first error met in the input. Nothing is expected of the fields decoded before
// it.
struct SampleErrorCase {
  const char* name;
  const char* input;
  const char* description;
  // Innermost field first: an error in the text of a nested Inner lists Inner.text and then
  // Sample.inner. It stays empty when no known field was being read, as with a broken key or a
  // skipped field.
  std::vector<proto::PathEntry> path;
};

TEST(Codec, FailsWithTheDescriptionAndPathOfTheFirstError) {
  const std::vector<proto::PathEntry> none;
  // Two similar errors are kept apart: "buffer underflow" means the input itself ends, "delimited
  // length exceeded" that a field runs past its message's declared end while more input is there.
  // Keys are checked at full width: 9223372036854775818 is 2^63 + 10, and cutting it to 32 bits
  // would leave 10, a valid key for the text field. A oneof error names the oneof, not its member,
  // and an error in a map entry names just the map field.
  const SampleErrorCase cases[] = {
      {"empty input", "", "invalid varint", none},
      {"length beyond the input", "05 0A 01 61", "buffer underflow", none},
      {"field past the declared end", "02 0A 05 61 62 63 64 65", "delimited length exceeded", none},
      {"key 0", "01 00", "invalid tag value: 0", none},
      {"wire type 6", "01 0E", "invalid wire type value: 6", none},
      {"wire type 7", "01 0F", "invalid wire type value: 7", none},
      {"key above 32 bits", "05 80 80 80 80 10", "invalid key value: 4294967296", none},
      {"wire type is checked before the tag", "01 06", "invalid wire type value: 6", none},
      {"varint cut by the end", "02 20 80", "invalid varint", {{"Sample", "u32"}}},
      {"varint of eleven bytes", "0C 20 FF FF FF FF FF FF FF FF FF FF 01", "invalid varint", {{"Sample", "u32"}}},
      {"tenth varint byte above 1", "0B 20 FF FF FF FF FF FF FF FF FF 02", "invalid varint", {{"Sample", "u32"}}},
      {"known field with another wire type",
       "02 1A 00",
       "invalid wire type: LengthDelimited (expected Varint)",
       {{"Sample", "flag"}}},
      {"float as a varint", "02 40 00", "invalid wire type: Varint (expected ThirtyTwoBit)", {{"Sample", "ratio"}}},
      {"key in more bytes than it needs, of another wire type",
       "03 88 00 00",
       "invalid wire type: Varint (expected LengthDelimited)",
       {{"Sample", "text"}}},
      {"key above 32 bits whose low bits are a field's", "0A 8A 80 80 80 80 80 80 80 80 01",
       "invalid key value: 9223372036854775818", none},
      {"oneof member of another wire type",
       "03 A0 01 00",
       "invalid wire type: Varint (expected LengthDelimited)",
       {{"Sample", "choice"}}},
      {"map key of another wire type",
       "04 7A 02 08 01",
       "invalid wire type: Varint (expected LengthDelimited)",
       {{"Sample", "files"}}},
      {"float cut by the end", "03 45 00 00", "buffer underflow", {{"Sample", "ratio"}}},
      {"string not UTF-8", "03 0A 01 FF", "invalid string value: data is not UTF-8 encoded", {{"Sample", "text"}}},
      {"string with an encoded surrogate",
       "05 0A 03 ED A0 80",
       "invalid string value: data is not UTF-8 encoded",
       {{"Sample", "text"}}},
      {"string longer than the input", "03 0A 05 61", "buffer underflow", {{"Sample", "text"}}},
      {"error inside a nested message",
       "05 62 03 0A 01 FF",
       "invalid string value: data is not UTF-8 encoded",
       {{"Inner", "text"}, {"Sample", "inner"}}},
      {"nested message read past its own end", "05 62 01 0A 01 61", "delimited length exceeded", {{"Sample", "inner"}}},
      {"error inside a oneof member names the oneof",
       "04 8A 01 01 FF",
       "invalid string value: data is not UTF-8 encoded",
       {{"Sample", "choice"}}},
      {"error inside a repeated message",
       "04 72 02 10 80",
       "invalid varint",
       {{"Inner", "number"}, {"Sample", "items"}}},
      {"repeated message whose second occurrence is cut",
       "06 72 00 72 05 10 01",
       "buffer underflow",
       {{"Sample", "items"}}},
      {"repeated message followed by a broken key", "05 72 00 72 00 FF", "invalid varint", none},
      {"error inside a map entry",
       "05 7A 03 0A 01 FF",
       "invalid string value: data is not UTF-8 encoded",
       {{"Sample", "files"}}},
      {"end group outside a group", "02 9C 06", "unexpected end group tag", none},
      {"end group of another number", "04 9B 06 94 06", "unexpected end group tag", none},
      {"group without its end", "02 9B 06", "invalid varint", none},
      {"skipped length-delimited field beyond the input", "03 9A 06 05", "buffer underflow", none},
      {"skipped fixed64 beyond the input", "03 99 06 00", "buffer underflow", none},
      {"skipped fixed32 beyond the input", "03 9D 06 00", "buffer underflow", none},
  };
  for (const SampleErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      decode_length_delimited<Sample>(from_hex(c.input));
      // ADD_FAILURE records the failure and lets the loop go on to the next row; FAIL would return
      // from the test.
      ADD_FAILURE() << "decoded";
    } catch (const proto::DecodeError& e) {
      EXPECT_EQ(e.description(), c.description);
      EXPECT_EQ(e.path(), c.path);
    }
  }
}

TEST(Codec, DecodeErrorTexts) {
  try {
    // The inner text claims 5 bytes and the input ends after one. The error arises two levels
    // deep, so both path entries show up in the texts.
    decode_length_delimited<Sample>(from_hex("05 62 03 0A 05 61"));
    FAIL() << "decoded";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "failed to decode Protobuf message: Inner.text: Sample.inner: buffer underflow");
    // A cast to a reference throws std::bad_cast if the object is of another type, so this line
    // also verifies what was thrown.
    const auto& error = dynamic_cast<const proto::DecodeError&>(e);
    EXPECT_EQ(error.long_form(),
              R"(DecodeError { description: "buffer underflow", stack: [("Inner", "text"), ("Sample", "inner")] })");
  }
  // With an empty path, the description follows the fixed opening directly, and the long form
  // shows an empty list.
  const proto::DecodeError top("invalid varint", {});
  EXPECT_STREQ(top.what(), "failed to decode Protobuf message: invalid varint");
  EXPECT_EQ(top.long_form(), R"(DecodeError { description: "invalid varint", stack: [] })");
}

TEST(Codec, RecursionBudgetOfOneHundredLevels) {
  // The hundredth level still reads its scalars.
  Nested decoded = decode_length_delimited<Nested>(nested_levels(100, "\x08\x07"));
  // Starts at 1 because the outermost message is itself a level; 100 levels therefore have 99
  // steps from parent to child.
  int depth = 1;
  const Nested* level = &decoded;
  while (!level->children.empty()) {
    level = &level->children.front();
    ++depth;
  }
  EXPECT_EQ(depth, 100);
  // The bytes 08 07 sit in the innermost message, so the 7 proves that the deepest permitted level
  // was really read and not just entered.
  EXPECT_EQ(level->level, 7u);

  // Takes the expected number of path entries, one for each children field entered. A 101st level
  // fails while the hundredth children field is being entered, which gives 100 entries. A field to
  // skip at the hundredth level also needs a level of the budget, but it has no name to add, so
  // the path stays at the 99 entries that lead there.
  const auto fails_at_the_limit = [](const std::string& input, std::size_t path_length) {
    try {
      decode_length_delimited<Nested>(input);
      ADD_FAILURE() << "decoded";
    } catch (const proto::DecodeError& e) {
      EXPECT_EQ(e.description(), "recursion limit reached");
      EXPECT_EQ(e.path().size(), path_length);
      EXPECT_EQ(e.path().front(), (proto::PathEntry{"Nested", "children"}));
    }
  };
  // A message field at the hundredth level, even an empty one: the 101st level.
  fails_at_the_limit(nested_levels(101, ""), 100);
  // A field to skip at the hundredth level.
  fails_at_the_limit(nested_levels(100, "\x18\x01"), 99);
}

TEST(Codec, DeepGroupsFailWithoutExhaustingTheStack) {
  std::string groups;
  // None of these groups is closed, so each start tag opens one more level inside the previous
  // one.
  for (int i = 0; i < 100000; ++i) groups += "\x9b\x06";  // start group of field 99
  try {
    // The prefix holds the true size of the 200000 bytes, so neither a length error nor the end of
    // the input can be reported before the nesting limit is reached.
    decode_length_delimited<Sample>(varint_bytes(groups.size()) + groups);
    FAIL() << "decoded";
  } catch (const proto::DecodeError& e) {
    EXPECT_EQ(e.description(), "recursion limit reached");
    // Field 99 is unknown to Sample, so the skipped groups leave nothing in the path, however deep
    // they were.
    EXPECT_TRUE(e.path().empty());
  }
}

}  // namespace
}  // namespace tessel::test
