/*
 * Checks the Protobuf form of DataRoom and of the messages inside it, in both directions. Much of
 * it concerns presence: an absent message field, a present but empty one and a chosen policy
 * without content must stay distinct. The policy and element kinds are also decoded on their own,
 * without a room around them.
 */
#include "tessel/messages/data_room.hpp"

#include <gtest/gtest.h>

#include "../support/message_cases.hpp"
#include "builders.hpp"

namespace tessel::test {
namespace {

// The configuration is present even when the list is empty, which is why that row expects 2A 00
// and not an empty encoding.
DataRoom with_configuration(std::vector<ConfigurationElement> elements) {
  return DataRoom{.initial_configuration = DataRoomConfiguration{std::move(elements)}};
}

// Policies have no content here, so their tag alone tells them apart: 0A 00 is the static one, 12
// 00 the one of the affected data owners.
TEST(DataRoom, Encodings) {
  const EncodeCase<DataRoom> cases[] = {
      {"empty strings, both message fields absent", DataRoom{}, ""},
      {"id alone", DataRoom{.id = "r"}, "0A 01 72"},
      {"name and description", DataRoom{.name = "n", .description = "d"}, "12 01 6E 1A 01 64"},
      {"governance protocol without a policy", DataRoom{.governance_protocol = GovernanceProtocol{}}, "22 00"},
      {"static policy", DataRoom{.governance_protocol = governance(StaticDataRoomPolicy{})}, "22 02 0A 00"},
      {"affected data owners approve policy",
       DataRoom{.governance_protocol = governance(AffectedDataOwnersApprovePolicy{})}, "22 02 12 00"},
      {"configuration without elements", with_configuration({}), "2A 00"},
      {"element with an id and no kind", with_configuration({ConfigurationElement{.id = "a"}}), "2A 05 0A 03 0A 01 61"},
  };
  expect_encodings<DataRoom>(cases);
  EXPECT_EQ(to_hex(proto::encode_length_delimited(DataRoom{.id = "r"})), "03 0A 01 72");
}

// A repeated message field is merged, and merging appends lists, so two configurations of one
// element each give one of two.
TEST(DataRoom, Decodings) {
  const DecodeCase<DataRoom> cases[] = {
      {"present governance protocol without a policy", "22 00", DataRoom{.governance_protocol = GovernanceProtocol{}},
       "22 00"},
      {"occurrences of field 5 add up, in order", "2A 05 0A 03 0A 01 61 2A 05 0A 03 0A 01 62",
       with_configuration({ConfigurationElement{.id = "a"}, ConfigurationElement{.id = "b"}})},
      {"undefined field 9 is skipped", "48 01 0A 01 72", DataRoom{.id = "r"}},
  };
  expect_decodings<DataRoom>(cases);
  // The prefix 02 covers 22 00, a governance protocol with nothing in it; decoding must not reduce
  // that to the default room.
  EXPECT_NE(proto::decode_length_delimited<DataRoom>(from_hex("02 22 00")), DataRoom{});

  const DecodeCase<GovernanceProtocol> policies[] = {
      {"the later policy wins", "0A 00 12 00", governance(AffectedDataOwnersApprovePolicy{})},
      {"a policy's content is skipped", "0A 02 08 01", governance(StaticDataRoomPolicy{}), "0A 00"},
  };
  expect_decodings<GovernanceProtocol>(policies);

  // Tag 12 is a compute node and 22 a user permission; with no field 1 in the input the id stays
  // empty.
  const DecodeCase<ConfigurationElement> elements[] = {
      {"a later kind replaces the earlier", "12 00 22 00", element("", UserPermission{})},
  };
  expect_decodings<ConfigurationElement>(elements);
}

// The two length errors differ in what follows: with 05 0A 01 72 the input itself ends too early,
// while in 02 0A 05 61 to 65 all five bytes are there but lie past the declared two. The content
// of a policy is skipped but still has to be well formed, as the last row shows.
TEST(DataRoom, DecodeErrors) {
  const ErrorCase cases[] = {
      {"governance protocol as a varint", "02 20 01",
       "failed to decode Protobuf message: DataRoom.governance_protocol: invalid wire type: Varint (expected "
       "LengthDelimited)"},
      {"length prefix beyond the input", "05 0A 01 72", "failed to decode Protobuf message: buffer underflow"},
      {"field past the declared length", "02 0A 05 61 62 63 64 65",
       "failed to decode Protobuf message: delimited length exceeded"},
      {"empty input", "", "failed to decode Protobuf message: invalid varint"},
      {"name not UTF-8", "03 12 01 C0",
       "failed to decode Protobuf message: DataRoom.name: invalid string value: data is not UTF-8 encoded"},
      {"error deep inside the configuration", "09 2A 07 0A 05 12 03 0A 01 FF",
       "failed to decode Protobuf message: ComputeNode.node_name: ConfigurationElement.element: "
       "DataRoomConfiguration.elements: DataRoom.initial_configuration: invalid string value: data is not UTF-8 "
       "encoded"},
      {"policy content past its end", "06 22 04 0A 02 0A 05",
       "failed to decode Protobuf message: GovernanceProtocol.policy: DataRoom.governance_protocol: buffer underflow"},
  };
  expect_decode_errors<DataRoom>(cases);
}

}  // namespace
}  // namespace tessel::test
