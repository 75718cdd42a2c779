#include "tessel/messages/data_room_encoder.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../support/recorded_storage.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/util/size_hint.hpp"

namespace tessel::messages {
namespace {

// Streams the encoding of `room`'s head with its elements added one by one into `storage`, which starts with room
// for the elements of the last room streamed, as a data science room's does.
void stream(const DataRoom& room, proto::Storage& storage) {
  DataRoom head = room;
  head.initial_configuration.reset();
  static util::SizeHint last_elements_size;
  DataRoomEncoder encoder(storage, head, last_elements_size.take());
  for (const ConfigurationElement& element : room.initial_configuration->elements) encoder.add(element);
  last_elements_size.keep(encoder.finish());
}

std::string streamed(const DataRoom& room) {
  proto::StringStorage storage;
  stream(room, storage);
  return std::move(storage.bytes);
}

// `count` elements whose ids are `id_size` bytes long.
std::vector<ConfigurationElement> elements(std::size_t count, std::size_t id_size) {
  return std::vector<ConfigurationElement>(count, ConfigurationElement{.id = std::string(id_size, 'e')});
}

// The bytes are those of the whole room encoded at once, whatever the lengths in front of the elements take,
// above all where the length of the room or of its configuration starts to take one byte more, before the first
// element, with the last or in between, and where only the room's length does (a long head).
TEST(DataRoomEncoder, WritesTheBytesOfTheWholeRoom) {
  const struct {
    const char* name;
    std::size_t count, id_size, description_size = 0;
  } cases[] = {{"no elements", 0, 0},
               {"one small element", 1, 1},
               {"room length 127", 1, 110},
               {"room length 128", 1, 111},
               {"configuration length 127", 1, 122},
               {"configuration length 128", 1, 123},
               {"lengths of two bytes", 40, 300},
               {"lengths of three bytes", 30, 10'000},
               {"lengths of four bytes from the third element", 3, 1 << 20},
               {"room length of four bytes, configuration length of three", 2, 1'048'563, 200},
               {"lengths of four bytes from the first element", 1, 3 << 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DataRoom room{.id = "room",
                        .name = "Room",
                        .description = std::string(c.description_size, 'd'),
                        .governance_protocol = GovernanceProtocol{},
                        .initial_configuration = DataRoomConfiguration{elements(c.count, c.id_size)}};
    EXPECT_EQ(streamed(room), proto::encode_length_delimited(room));
  }
}

ConfigurationElement compute_node_element(std::string id, std::string name, decltype(ComputeNode::node) node,
                                          std::optional<RateLimitingConfig> rate_limiting = std::nullopt) {
  return {
      .id = std::move(id),
      .element = ComputeNode{.node_name = std::move(name), .rate_limiting = rate_limiting, .node = std::move(node)}};
}

// Compute node elements of every shape have the codec's bytes, whether the encoder writes them itself (branches and
// leaves without rate limiting) or hands them to the codec: fields at their defaults left out, every dependency
// written, an output format read as a negative number, lengths of more than one byte.
TEST(DataRoomEncoder, WritesComputeNodeElementsOfEveryShape) {
  const std::string long_text(300, 'c');
  const ComputeNodeBranch full{.config = long_text,
                               .dependencies = {"a", "", long_text},
                               .output_format = ComputeNodeOutputFormat::Zip,
                               .protocol = ComputeNodeProtocol{300},
                               .attestation_specification_id = "spec"};
  const struct {
    const char* name;
    ConfigurationElement element;
  } cases[] = {
      {"leaf", compute_node_element("l_leaf", "l", ComputeNodeLeaf{.is_required = true})},
      {"leaf not required, no names", compute_node_element("", "", ComputeNodeLeaf{})},
      {"empty branch", compute_node_element("b", "b", ComputeNodeBranch{})},
      {"branch with every field", compute_node_element(long_text, long_text, full)},
      {"protocol version 0", compute_node_element("b", "b", ComputeNodeBranch{.protocol = ComputeNodeProtocol{}})},
      {"negative output format",
       compute_node_element("b", "b", ComputeNodeBranch{.output_format = static_cast<ComputeNodeOutputFormat>(-1)})},
      {"rate limited branch",
       compute_node_element("b", "b", full, RateLimitingConfig{WindowRateLimitingConfig{60, 2}})},
      {"parameter", compute_node_element("p", "p", ComputeNodeParameter{.is_required = true})},
      {"airlock", compute_node_element("a", "a", ComputeNodeAirlock{.quota_bytes = 9, .airlocked_dependency = "b"})},
      {"no compute node", ConfigurationElement{.id = "x", .element = UserPermission{.email = "e"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DataRoom room{.id = "room", .initial_configuration = DataRoomConfiguration{{c.element, c.element}}};
    EXPECT_EQ(streamed(room), proto::encode_length_delimited(room));
  }
}

TEST(DataRoomEncoder, WritesAnEmptyHead) {
  const DataRoom room{.initial_configuration = DataRoomConfiguration{elements(2, 3)}};
  EXPECT_EQ(streamed(room), proto::encode_length_delimited(room));
}

// A block storage grows in place or moves its bytes along, through the doublings and past the jump to a mapped
// block: the encoding in it is the same.
TEST(DataRoomEncoder, WritesTheSameBytesIntoABlockStorage) {
  for (std::size_t count : {0, 40, 3000}) {
    SCOPED_TRACE(count);
    const DataRoom room{.id = "room", .initial_configuration = DataRoomConfiguration{elements(count, 300)}};
    proto::BlockStorage storage;
    stream(room, storage);
    EXPECT_EQ(storage.bytes(), proto::encode_length_delimited(room));
  }
}

// A room is written into room for the size of the last one encoded: rooms far larger and far smaller than the one
// before, or a little larger, so that the storage grows past that room into the mapped block, have the same bytes in
// either storage.
TEST(DataRoomEncoder, WritesTheSameBytesWhateverRoomWasEncodedBefore) {
  // 270, 320 and 400 elements: about 83, 98 and 122 kB, each a little larger than the last, grown in the heap (to
  // 120 KiB) and past it into the mapped block.
  for (std::size_t count : {3000, 1, 3000, 3100, 40, 270, 320, 400, 5000}) {
    SCOPED_TRACE(count);
    const DataRoom room{.id = "room", .initial_configuration = DataRoomConfiguration{elements(count, 300)}};
    const std::string expected = proto::encode_length_delimited(room);
    EXPECT_EQ(streamed(room), expected);
    proto::BlockStorage storage;
    stream(room, storage);
    EXPECT_EQ(storage.bytes(), expected);
  }
}

// The added sizes of the elements as measured, summed, are what finish returns: a room announced with them is written
// into storage of exactly its size, made once and never grown (the cut at the end keeps its size), with the bytes of
// the whole room, up to elements of hundreds of kilobytes and lengths of four bytes.
TEST(DataRoomEncoder, AddedSizesAreTheElementsSize) {
  const ComputeNodeBranch branch{.config = std::string(500'000, 'c'), .dependencies = {"a", "b"}};
  const ConfigurationElement large{.id = "large", .element = ComputeNode{.node_name = "large", .node = branch}};
  const ConfigurationElement permission{.id = "p", .element = UserPermission{.email = "e"}};
  const struct {
    const char* name;
    std::vector<ConfigurationElement> elements;
  } cases[] = {{"no elements", {}},
               {"small elements", elements(40, 300)},
               {"a large element written directly and one by the codec", {large, permission}},
               {"elements of 3 MiB", elements(1, 3 << 20)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DataRoomEncoder::MeasuredElement> measured;
    std::size_t size = 0;
    for (const ConfigurationElement& element : c.elements) {
      measured.push_back(DataRoomEncoder::measure(element));
      size += DataRoomEncoder::added_size(measured.back().length);
    }
    test::RecordedStorage storage;
    DataRoomEncoder encoder(storage, DataRoom{.id = "room"}, size);
    for (std::size_t i = 0; i < c.elements.size(); ++i) encoder.add(c.elements[i], measured[i]);
    EXPECT_EQ(encoder.finish(), size);
    EXPECT_EQ(storage.sizes.size(), 2u);
    const DataRoom room{.id = "room", .initial_configuration = DataRoomConfiguration{c.elements}};
    EXPECT_EQ(storage.inner.bytes, proto::encode_length_delimited(room));
  }
}

}  // namespace
}  // namespace tessel::messages
