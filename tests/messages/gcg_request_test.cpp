/*
 * Fixes the exact bytes that request messages and room settings encode to, written as hex for
 * values small enough to check by hand. Each table row holds a name, a value and the expected
 * bytes, and expect_encodings goes through the table; request() wraps a body in a GcgRequest
 * first. A key is the field number times 8 plus the wire type, so 1A is field 3 with a length in
 * front. Separate checks cover the outer length prefix and the order of map entries.
 */
#include "tessel/messages/gcg_request.hpp"

#include <gtest/gtest.h>

#include "../support/message_cases.hpp"
#include "driver_builders.hpp"

namespace tessel::test {
namespace {

// The other fields keep their defaults and are not written, so the expected bytes contain only
// field 5 (key 2A) inside the compute request.
ExecuteComputeRequest with_parameters(std::map<std::string, std::string> parameters) {
  return ExecuteComputeRequest{.parameters = std::move(parameters)};
}

ExecuteComputeRequest with_extra_entries(std::map<std::string, BytesPair> entries) {
  return ExecuteComputeRequest{.extra_entries = std::move(entries)};
}

TEST(GcgRequest, Encodings) {
  // Lengths nest, so a change inside moves each length around it. In "extra entry with its first
  // half", the key takes 3 bytes (0A 01 6B) and the pair 5 (12 03 0A 01 78), giving 32 08, and
  // those 10 bytes give 5A 0A. From field 16 on a key needs two bytes: 16*8 + 2 = 130 is 82 01.
  // The index 300 is 2*128 + 44, hence AC 02.
  const EncodeCase<GcgRequest> cases[] = {
      {"empty authentication and a retrieve request for AA BB",
       request(RetrieveDataRoomRequest{"\xaa\xbb"}, UserAuth{}), "0A 00 1A 04 0A 02 AA BB"},
      {"retrieve request with an empty room id", request(RetrieveDataRoomRequest{}), "1A 00"},
      {"no request: the authentication alone", GcgRequest{.user_auth = UserAuth{}}, "0A 00"},
      {"create request with metadata but no high-level representation",
       request(CreateDataRoomRequest{.metadata = std::string("\x02\x20\x04")}), "12 05 1A 03 02 20 04"},
      {"create request with every field, metadata empty", request(CreateDataRoomRequest{DataRoom{.id = "r"}, "{}", ""}),
       "12 0B 0A 03 0A 01 72 12 02 7B 7D 1A 00"},
      {"create request without fields", request(CreateDataRoomRequest{}), "12 00"},
      {"publish dataset: hash first, then room id", request(PublishDatasetRequest{"\x01", "\x02", "l", "\x03", "\x04"}),
       "42 0F 0A 01 01 12 01 02 1A 01 6C 22 01 03 2A 01 04"},
      {"unpublish dataset", request(UnpublishDatasetRequest{"\x02", "l"}), "52 06 0A 01 02 12 01 6C"},
      {"retrieve published datasets", request(RetrievePublishedDatasetsRequest{"\x02"}), "4A 03 0A 01 02"},
      {"execute compute without parameter files: fields 1, 2 and 4",
       request(ExecuteComputeRequest{.data_room_id = "\x01", .compute_node_ids = {"n"}, .scope_id = "\x02"}),
       "5A 09 0A 01 01 12 01 6E 22 01 02"},
      {"execute compute with the flag and an empty node name",
       request(ExecuteComputeRequest{.compute_node_ids = {""}, .flag = true}), "5A 04 12 00 18 01"},
      {"parameter file with empty content: the key alone", request(with_parameters({{"a", ""}})),
       "5A 05 2A 03 0A 01 61"},
      {"parameter file with an empty name: the value alone", request(with_parameters({{"", "v"}})),
       "5A 05 2A 03 12 01 76"},
      {"extra entry with an empty pair: the key alone", request(with_extra_entries({{"k", BytesPair{}}})),
       "5A 05 32 03 0A 01 6B"},
      {"extra entry with its first half", request(with_extra_entries({{"k", BytesPair{"x", ""}}})),
       "5A 0A 32 08 0A 01 6B 12 03 0A 01 78"},
      {"development compute without fields: two-byte key", request(ExecuteDevelopmentComputeRequest{}), "82 01 00"},
      {"endorsement request without a member", request(EndorsementRequest{}), "AA 06 00"},
      {"endorsement request for a pki endorsement",
       request(EndorsementRequest{.endorsement_request = PkiEndorsementRequest{"\x01"}}), "AA 06 05 12 03 0A 01 01"},
      {"status update with -1 takes ten bytes", request(UpdateDataRoomStatusRequest{.status = -1}),
       "32 0B 10 FF FF FF FF FF FF FF FF FF 01"},
      {"commit request with an empty commit",
       request(CreateConfigurationCommitRequest{.commit = ConfigurationCommit{}}), "72 02 0A 00"},
      {"merge request with one approval", request(MergeConfigurationCommitRequest{"c", {{"u", "s"}}, std::nullopt}),
       "92 01 0B 0A 01 63 12 06 0A 01 75 12 01 73"},
      {"compare-and-swap with an empty present value",
       request(CasAuxiliaryStateRequest{.index = 300, .value = std::string()}), "A2 01 05 10 AC 02 1A 00"},
      {"results size", request(GetResultsSizeRequest{"\x01", "n"}), "BA 01 06 0A 01 01 12 01 6E"},
  };
  expect_encodings<GcgRequest>(cases);
  // The same value as in the first row, now framed: its 8 bytes get the length 08 in front.
  EXPECT_EQ(to_hex(proto::encode_length_delimited(request(RetrieveDataRoomRequest{"\xaa\xbb"}, UserAuth{}))),
            "08 0A 00 1A 04 0A 02 AA BB");
}

TEST(GcgRequest, ParameterFilesGoOutInKeyOrder) {
  // The entries are given in reverse key order on purpose; std::map sorts them, so the generate
  // file must be written first.
  const ExecuteComputeRequest compute =
      with_parameters({{"lal_audience.json", "{}"}, {"generate_audience.json", "{}"}});
  // The entry length 1C is 28: 2 + 22 bytes for the name and 2 + 2 for the content. For the
  // shorter name below it is 2 + 17 + 4 = 23, or 17 in hex.
  const std::string generate = std::string("\x2a\x1c\x0a\x16") + "generate_audience.json" + "\x12\x02{}";
  const std::string lal = std::string("\x2a\x17\x0a\x11") + "lal_audience.json" + "\x12\x02{}";
  EXPECT_EQ(to_hex(proto::encode(compute)), to_hex(generate + lal));
}

TEST(DataRoomSettings, Encodings) {
  // Flags that are false and a code of zero leave no bytes, so the second row is the kind alone.
  // The rows also fix the numbers of the three kinds at 5, 4 and 3. A code of -1 is widened to 64
  // bits, which at 7 bits a byte takes ten bytes.
  const EncodeCase<DataRoomSettings> cases[] = {
      {"KD media room showing the logo",
       DataRoomSettings{.show_organization_logo = true, .dcr_kind = kd_media_dcr_kind}, "10 01 20 05"},
      {"media insights room with both flags false", DataRoomSettings{.dcr_kind = media_insights_dcr_kind}, "20 04"},
      {"lookalike media room requiring a password",
       DataRoomSettings{.require_password = true, .dcr_kind = lookalike_media_dcr_kind}, "18 01 20 03"},
      {"negative code takes ten bytes", DataRoomSettings{.code = -1}, "08 FF FF FF FF FF FF FF FF FF 01"},
  };
  expect_encodings<DataRoomSettings>(cases);
}

}  // namespace
}  // namespace tessel::test
