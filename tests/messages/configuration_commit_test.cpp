/*
 * Checks how ConfigurationCommit turns into Protobuf bytes and back. Tables pair a message with
 * its hex, or bad input with the exact error text, and the shared expect_ helpers run them; a last
 * test takes one larger commit through encoding, decoding and encoding again. The hex in the error
 * table starts with a length prefix, while that in the encoding and decoding tables does not.
 */
#include "tessel/messages/configuration_commit.hpp"

#include <gtest/gtest.h>

#include "../support/message_cases.hpp"
#include "builders.hpp"

namespace tessel::test {
namespace {

// The other fields stay at their defaults and take no bytes, so the rows encoded from this hold
// field 5 (tag 2A) alone.
ConfigurationCommit with_modifications(std::vector<ConfigurationModification> modifications) {
  return ConfigurationCommit{.modifications = std::move(modifications)};
}

// A chosen kind or a list entry is written even when empty, or its presence would be lost: 2A 00
// is one modification without a kind, 2A 02 1A 00 a delete without an id. In 2A 05 1A 03 0A 01 78
// the modification takes 5 bytes, the delete inside it 3, and the id is the one byte 78.
TEST(ConfigurationCommit, Encodings) {
  const ConfigurationElement a{.id = "a"};
  const EncodeCase<ConfigurationCommit> cases[] = {
      {"every field empty", ConfigurationCommit{}, ""},
      {"id alone", ConfigurationCommit{.id = "c"}, "0A 01 63"},
      {"strings and bytes",
       ConfigurationCommit{.id = "c", .name = "n", .data_room_id = "\x01", .data_room_history_pin = "\xff"},
       "0A 01 63 12 01 6E 1A 01 01 22 01 FF"},
      {"delete of x", with_modifications({modification(DeleteModification{"x"})}), "2A 05 1A 03 0A 01 78"},
      {"delete with an empty id", with_modifications({modification(DeleteModification{})}), "2A 02 1A 00"},
      {"kind not set", with_modifications({ConfigurationModification{}}), "2A 00"},
      {"add with the element absent", with_modifications({modification(AddModification{})}), "2A 02 0A 00"},
      {"add of an element", with_modifications({modification(AddModification{a})}), "2A 07 0A 05 0A 03 0A 01 61"},
      {"change of an element", with_modifications({modification(ChangeModification{a})}), "2A 07 12 05 0A 03 0A 01 61"},
      {"modifications in list order",
       with_modifications({modification(DeleteModification{"x"}), modification(AddModification{a})}),
       "2A 05 1A 03 0A 01 78 2A 07 0A 05 0A 03 0A 01 61"},
  };
  expect_encodings<ConfigurationCommit>(cases);
  EXPECT_EQ(to_hex(proto::encode_length_delimited(ConfigurationCommit{.id = "c"})), "03 0A 01 63");
}

// A different kind replaces the earlier one, but the same kind again is merged into it: the first
// add brings an empty element, the second the id "a". The skipped fields are number 6 of the
// commit (30 01) and number 4 of the modification (20 01).
TEST(ConfigurationCommit, Decodings) {
  const DecodeCase<ConfigurationCommit> cases[] = {
      {"add then delete ends as the delete", "2A 04 0A 00 1A 00",
       with_modifications({modification(DeleteModification{})})},
      {"history pin need not be UTF-8", "22 02 FF FE", ConfigurationCommit{.data_room_history_pin = "\xff\xfe"}},
      {"two adds of one modification merge their elements", "2A 0B 0A 02 0A 00 0A 05 0A 03 0A 01 61",
       with_modifications({modification(AddModification{ConfigurationElement{.id = "a"}})})},
      {"undefined numbers are skipped", "30 01 2A 02 20 01", with_modifications({ConfigurationModification{}})},
  };
  expect_decodings<ConfigurationCommit>(cases);
}

// The path in the text runs from the innermost field outwards. In the cut row the prefix 03 fits
// the input, but the field announces 5 bytes and only one follows.
TEST(ConfigurationCommit, DecodeErrors) {
  const ErrorCase cases[] = {
      {"id not UTF-8", "03 0A 01 FF",
       "failed to decode Protobuf message: ConfigurationCommit.id: invalid string value: data is not UTF-8 encoded"},
      {"delete id not UTF-8", "07 2A 05 1A 03 0A 01 FF",
       "failed to decode Protobuf message: DeleteModification.id: ConfigurationModification.modification: "
       "ConfigurationCommit.modifications: invalid string value: data is not UTF-8 encoded"},
      {"element of a change as a varint", "06 2A 04 12 02 08 01",
       "failed to decode Protobuf message: ChangeModification.element: ConfigurationModification.modification: "
       "ConfigurationCommit.modifications: invalid wire type: Varint (expected LengthDelimited)"},
      {"data room id cut", "03 1A 05 01",
       "failed to decode Protobuf message: ConfigurationCommit.data_room_id: buffer underflow"},
  };
  expect_decode_errors<ConfigurationCommit>(cases);
}

TEST(ConfigurationCommit, DecodingWrittenBytesAndEncodingAgainGivesTheSameBytes) {
  ConfigurationCommit commit{.id = "c",
                             .name = "n\xc3\xa9",
                             .data_room_id = std::string("\0\xff", 2),
                             .data_room_history_pin = std::string(32, '\x07')};
  // The entry without a kind has to come back as an entry, not vanish from the list.
  commit.modifications = {
      modification(AddModification{element("leaf", node("leaf", ComputeNodeLeaf{true}))}),
      modification(ChangeModification{element("m", AuthenticationMethod{.lumq_pki = PkiPolicy{"P"}})}),
      modification(DeleteModification{"old"}), ConfigurationModification{}};
  const std::string plain = proto::encode(commit);
  const std::string framed = proto::encode_length_delimited(commit);
  const ConfigurationCommit decoded = proto::decode_length_delimited<ConfigurationCommit>(framed);
  EXPECT_EQ(decoded, commit);
  EXPECT_EQ(proto::encode(decoded), plain);
  EXPECT_EQ(proto::encode_length_delimited(decoded), framed);
}

}  // namespace
}  // namespace tessel::test
