// The retrieval check of a media insights room on a stand-in compile step: the stored
// definition is read, recompiled and compared with the returned room.
#include <gtest/gtest.h>

#include <string>

#include "tessel/error.hpp"
#include "tessel/json/error.hpp"
#include "tessel/media_insights/response_decompiler.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/messages/gcg_response.hpp"
#include "tessel/proto/debug_text.hpp"

namespace tessel::media_insights {
namespace {

// The outer spaces, the unknown key and the key order differ from what the serializer writes, so
// the tests can tell a parsed definition from text that is merely passed through.
const std::string stored = R"( {"v0":{"compute":null,"features":["A"],"skipped":1,"consumes":{"optional":[]}}} )";

// Names the room after the definition's first feature.
messages::DataRoom compile_by_feature(const MediaInsightsDcr& dcr) {
  // The id is fixed, so the name alone decides whether the two rooms are equal. The definition
  // needs at least one feature, since at(0) throws on an empty list.
  return messages::DataRoom{.id = "id", .name = dcr.inner().features.at(0)};
}

messages::RetrieveDataRoomResponse retrieved(std::string name, std::string representation) {
  return {.data_room = messages::DataRoom{.id = "id", .name = std::move(name)},
          .high_level_representation = std::move(representation)};
}

std::string failure(const messages::RetrieveDataRoomResponse& response) {
  try {
    verify_retrieved_room(response, compile_by_feature);
  } catch (const Error& error) {
    // The JSON reader's errors arrive here too, which lets one helper serve failed parsing and
    // failed comparison alike.
    return error.message();
  }
  return "verified";
}

TEST(RetrievalVerification, AnEqualRoomGivesTheDefinitionAsRead) {
  const MediaInsightsDcr dcr = verify_retrieved_room(retrieved("A", stored), compile_by_feature);
  // The definition comes back parsed: skipped is gone, compute has moved to the end, and the
  // absent required is written as null.
  EXPECT_EQ(serialize_media_insights_dcr_json(dcr),
            R"({"v0":{"features":["A"],"consumes":{"optional":[],"required":null},"compute":null}})");
}

TEST(RetrievalVerification, ADifferentRoomGivesBothDebugTexts) {
  const messages::DataRoom recompiled{.id = "id", .name = "A"};
  // The stored definition recompiles to the name A, so a returned room named B must differ.
  const auto response = retrieved("B", stored);
  EXPECT_EQ(failure(response),
            "The recompiled Media DCR representation did not reproduce, verification failed\nGot:\n" +
                proto::pretty_debug_text(*response.data_room) + "\nRecompiled:\n" +
                proto::pretty_debug_text(recompiled));
}

TEST(RetrievalVerification, EachDebugTextIsCutAfterItsFirstMebibyte) {
  const messages::DataRoom recompiled{.id = "id", .name = "A"};
  // Three mebibytes of name push the returned room's text over the limit, while the recompiled
  // room's text stays short and is shown whole.
  const auto response = retrieved(std::string(3 << 20, 'B'), stored);
  const std::string got = proto::pretty_debug_text(*response.data_room);
  // The reported rest is the size of the whole text less 1,048,576 bytes, so the text around the
  // name counts as well.
  const std::size_t more = got.size() - (1 << 20);
  EXPECT_EQ(failure(response),
            "The recompiled Media DCR representation did not reproduce, verification failed\nGot:\n" +
                got.substr(0, 1 << 20) + "... (" + std::to_string(more) + " bytes more)\nRecompiled:\n" +
                proto::pretty_debug_text(recompiled));
}

TEST(RetrievalVerification, MissingPartsAndUnreadableDefinitions) {
  messages::RetrieveDataRoomResponse neither;
  messages::RetrieveDataRoomResponse no_representation = retrieved("A", "");
  // The helper sets both parts, so this one has to be taken away again. An unset representation
  // and an empty one fail differently: the empty one reaches the JSON reader.
  no_representation.high_level_representation.reset();
  // With both parts unset, the missing room is the one reported.
  EXPECT_EQ(failure(neither), "data_room not set");
  EXPECT_EQ(failure(no_representation), "High-level representation not set in DCR, cannot interpret as Media DCR");
  EXPECT_EQ(failure(retrieved("A", "")), "EOF while parsing a value at line 1 column 0");
  // The stored text is 81 characters long with its outer spaces, so the first appended brace
  // stands at column 82. The space before it is accepted, a second value is not.
  EXPECT_EQ(failure(retrieved("A", stored + "{}")), "trailing characters at line 1 column 82");
}

}  // namespace
}  // namespace tessel::media_insights
