/*
 * Decodes length-prefixed GcgResponse messages from hex and compares them with expected values, or
 * with the exact error text when the input is malformed. The first byte of each input is the
 * length of everything after it, so editing a case means adjusting that byte as well as the inner
 * lengths. The two tables complement each other: the first covers presence, repetition, merging
 * and skipped fields, the second the path of message and field names that an error collects on its
 * way out.
 */
#include "tessel/messages/gcg_response.hpp"

#include <gtest/gtest.h>

#include "../support/message_cases.hpp"
#include "driver_builders.hpp"

namespace tessel::test {
namespace {

namespace member = gcg_response_member;

// Takes the ids by value so that they can be moved into the datasets, which keep the order of the
// list and leave their other fields at the defaults.
RetrievePublishedDatasetsResponse published(std::vector<std::string> leaf_ids) {
  RetrievePublishedDatasetsResponse datasets;
  for (std::string& leaf_id : leaf_ids)
    datasets.published_datasets.push_back(PublishedDataset{.leaf_id = std::move(leaf_id)});
  return datasets;
}

// Fills the create answer with a validation error in place of a room id; the two are alternatives
// of one choice.
CreateDataRoomResponse refused(DataRoomValidationError error) { return CreateDataRoomResponse{std::move(error)}; }

struct ResponseCase {
  const char* name;
  const char* gcg_response_serialized;  // the whole input, framing included
  // Compared as a whole, so fields that the input does not mention must come out at their
  // defaults.
  GcgResponse expected;
};

TEST(GcgResponse, Decodings) {
  // When a member is repeated, the result depends on what stands between. Member 9 twice in a row
  // merges, and its lists are joined to a and b; with member 11 in between, the choice has moved
  // on, so the second 9 starts afresh and only b remains. Field 24 (key C2 01, as 24*8 + 2 = 194)
  // is skipped and sets no member. Optional fields sent as 0 or as an empty string count as
  // present. In the last row, five bytes of 80 add nothing but shift 20 by 35 bits, giving 2^40.
  const ResponseCase cases[] = {
      {"no member", "00", GcgResponse{}},
      {"failure text", "05 0A 03 61 62 63", response<member::failure>("abc")},
      {"job id of an execute response", "06 5A 04 0A 02 01 02",
       response<member::execute_compute>(ExecuteComputeResponse{"\x01\x02"})},
      {"publish answer", "02 42 00", response<member::publish_dataset>()},
      {"unpublish answer", "02 52 00", response<member::unpublish_dataset>()},
      {"an empty answer's content is skipped", "04 42 02 08 01", response<member::publish_dataset>()},
      {"empty answer 6", "02 32 00", response<member::update_data_room_status>()},
      {"empty answer 14", "02 72 00", response<member::empty_14>()},
      {"empty answer 18, two-byte key", "03 92 01 00", response<member::merge_configuration_commit>()},
      {"create answer without a member", "02 12 00", response<member::create_data_room>()},
      {"endorsement answer without a member", "03 AA 06 00", response<member::endorsement>()},
      {"field 24 is skipped", "03 C2 01 00", GcgResponse{}},
      {"the later member wins", "04 5A 00 42 00", response<member::publish_dataset>()},
      {"of members 9, 11, 9 the last occurrence alone", "10 4A 05 0A 03 0A 01 61 5A 00 4A 05 0A 03 0A 01 62",
       response<member::retrieve_published_datasets>(published({"b"}))},
      {"member 9 twice appends the lists", "0E 4A 05 0A 03 0A 01 61 4A 05 0A 03 0A 01 62",
       response<member::retrieve_published_datasets>(published({"a", "b"}))},
      {"published dataset with every field", "0F 4A 0D 0A 0B 0A 01 6C 12 01 75 18 05 22 01 01",
       response<member::retrieve_published_datasets>(
           RetrievePublishedDatasetsResponse{{PublishedDataset{"l", "u", 5, "\x01"}}})},
      {"status 7 is kept", "04 2A 02 08 07",
       response<member::retrieve_data_room_status>(RetrieveDataRoomStatusResponse{7})},
      {"created room id", "05 12 03 0A 01 01", response<member::create_data_room>(CreateDataRoomResponse{"\x01"})},
      {"permission index 0 is present", "09 12 07 12 05 0A 01 6D 10 00",
       response<member::create_data_room>(refused(DataRoomValidationError{.message = "m", .permission_index = 0}))},
      {"empty compute node id is present", "06 12 04 12 02 1A 00",
       response<member::create_data_room>(refused(DataRoomValidationError{.compute_node_id = ""}))},
      {"room id then refusal ends as the refusal", "07 12 05 0A 01 01 12 00",
       response<member::create_data_room>(refused(DataRoomValidationError{}))},
      {"retrieved room", "07 1A 05 0A 03 0A 01 72",
       response<member::retrieve_data_room>(RetrieveDataRoomResponse{.data_room = DataRoom{.id = "r"}})},
      {"retrieved commits and an empty high-level representation, no room", "08 1A 06 12 00 12 00 1A 00",
       response<member::retrieve_data_room>(RetrieveDataRoomResponse{
           .commits = {ConfigurationCommit{}, ConfigurationCommit{}}, .high_level_representation = ""})},
      {"pki endorsement at the fourth level", "0A AA 06 07 12 05 0A 03 0A 01 61",
       response<member::endorsement>(EndorsementResponse{PkiEndorsementResponse{EnclaveEndorsement{"a"}}})},
      {"compare-and-swap answer with an empty present value", "07 A2 01 04 08 01 1A 00",
       response<member::cas_auxiliary_state>(CasAuxiliaryStateResponse{true, 0, ""})},
      {"auxiliary state values", "0A AA 01 07 0A 05 0A 01 75 10 01",
       response<member::read_auxiliary_state>(ReadAuxiliaryStateResponse{{AuxiliaryStateValue{"u", 1, ""}}})},
      {"airlock quotas", "0C B2 01 09 0A 07 0A 01 6E 10 0A 18 03",
       response<member::retrieve_used_airlock_quota>(RetrieveUsedAirlockQuotaResponse{{AirlockQuotaInfo{"n", 10, 3}}})},
      {"results size of 64 bits", "0A BA 01 07 08 80 80 80 80 80 20",
       response<member::get_results_size>(GetResultsSizeResponse{1ull << 40})},
  };
  // The trace names the failing row, and EXPECT_EQ lets the remaining rows run after a mismatch.
  for (const ResponseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(proto::decode_length_delimited<GcgResponse>(from_hex(c.gcg_response_serialized)), c.expected);
  }
}

TEST(GcgResponse, DecodeErrors) {
  // The path in an error runs from the innermost field outwards, because each enclosing message
  // adds its name after those already there. In "job id past the end", 5A 02 opens member 11 with
  // 2 bytes, and 0A 05 then announces 5 bytes where none are left; job_id is named first and
  // gcg_response second. Members of a choice are reported under the name of the choice, such as
  // GcgResponse.gcg_response, not under their own. For a wrong wire type, the text gives the type
  // found and then the expected one: 1A 00 is field 3 with a length, where the timestamp has to be
  // a varint.
  const ErrorCase cases[] = {
      {"failure not UTF-8", "03 0A 01 FF",
       "failed to decode Protobuf message: GcgResponse.gcg_response: invalid string value: data is not UTF-8 encoded"},
      {"member 8 as a varint", "02 40 01",
       "failed to decode Protobuf message: GcgResponse.gcg_response: invalid wire type: Varint (expected "
       "LengthDelimited)"},
      {"job id past the end", "04 5A 02 0A 05",
       "failed to decode Protobuf message: ExecuteComputeResponse.job_id: GcgResponse.gcg_response: buffer underflow"},
      {"timestamp length-delimited", "06 4A 04 0A 02 1A 00",
       "failed to decode Protobuf message: PublishedDataset.timestamp: "
       "RetrievePublishedDatasetsResponse.published_datasets: GcgResponse.gcg_response: invalid wire type: "
       "LengthDelimited (expected Varint)"},
      {"status length-delimited", "04 2A 02 0A 00",
       "failed to decode Protobuf message: RetrieveDataRoomStatusResponse.status: GcgResponse.gcg_response: invalid "
       "wire type: LengthDelimited (expected Varint)"},
      {"created room id past the end", "04 12 02 0A 05",
       "failed to decode Protobuf message: CreateDataRoomResponse.create_data_room_response: GcgResponse.gcg_response: "
       "buffer underflow"},
      {"refusal text not UTF-8", "07 12 05 12 03 0A 01 FF",
       "failed to decode Protobuf message: DataRoomValidationError.message: "
       "CreateDataRoomResponse.create_data_room_response: GcgResponse.gcg_response: invalid string value: data is not "
       "UTF-8 encoded"},
      {"retrieved room name not UTF-8", "07 1A 05 0A 03 12 01 FF",
       "failed to decode Protobuf message: DataRoom.name: RetrieveDataRoomResponse.data_room: "
       "GcgResponse.gcg_response: "
       "invalid string value: data is not UTF-8 encoded"},
      {"endorsement certificate past the end", "09 AA 06 06 12 04 0A 02 0A 05",
       "failed to decode Protobuf message: EnclaveEndorsement.endorsement_certificate_der: "
       "PkiEndorsementResponse.pki_endorsement: EndorsementResponse.endorsement_response: GcgResponse.gcg_response: "
       "buffer underflow"},
  };
  // Checks the message text as well as the failure itself, so a change to the wording or to a
  // field name has to be carried into this table.
  expect_decode_errors<GcgResponse>(cases);
}

}  // namespace
}  // namespace tessel::test
