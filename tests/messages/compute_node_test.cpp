/*
 * Pins down the bytes of compute nodes, their decoding and the messages for input that cannot be
 * read. Small helpers build the values, adding a rate limit or an unnamed output format to what
 * node() makes, and the shared case helpers run through the tables. A node carries a name, at most
 * one kind and an optional rate limit, and a kind or limit that is present is written even when it
 * is empty.
 */
#include "tessel/messages/compute_node.hpp"

#include <gtest/gtest.h>

#include "../support/message_cases.hpp"
#include "builders.hpp"

namespace tessel::test {
namespace {

// Takes and returns the node by value, so it can wrap node() inside a table row.
ComputeNode with_rate_limit(ComputeNode n, RateLimitingConfig limit) {
  n.rate_limiting = std::move(limit);
  return n;
}

RateLimitingConfig window(std::uint32_t seconds, std::uint32_t executions) {
  RateLimitingConfig limit;
  // Setting the method makes it present even with two zeros: window(0, 0) is written as 2A 02 0A
  // 00, while a limit without a method is just 2A 00.
  limit.method = WindowRateLimitingConfig{seconds, executions};
  return limit;
}

// The cast lets a number without an enumerator, such as 7 or -1, into the field, which the tables
// need to show that it survives.
ComputeNodeBranch branch_with_format(std::int32_t format) {
  return ComputeNodeBranch{.output_format = static_cast<ComputeNodeOutputFormat>(format)};
}

TEST(ComputeNode, Encodings) {
  // The airlock is field 6 but comes before the rate limit, field 5, because the kinds are written
  // together in one place. A quota of 2^40 takes five bytes of 80 and then 20, which is 32 * 2^35.
  // Output format -1 is extended to 64 bits and fills ten bytes, so with its tag the branch is 0B,
  // or 11, bytes long.
  const EncodeCase<ComputeNode> cases[] = {
      {"required leaf", node("n", ComputeNodeLeaf{true}), "0A 01 6E 12 02 08 01"},
      {"leaf not required", node("n", ComputeNodeLeaf{false}), "0A 01 6E 12 00"},
      {"parameter not required", node("", ComputeNodeParameter{}), "22 00"},
      {"airlock before a rate limit without method", with_rate_limit(node("", ComputeNodeAirlock{}), {}),
       "32 00 2A 00"},
      {"airlock, then rate limit, after the name",
       with_rate_limit(node("n", ComputeNodeAirlock{.quota_bytes = 5, .airlocked_dependency = "d"}), window(60, 10)),
       "0A 01 6E 32 05 08 05 12 01 64 2A 06 0A 04 08 3C 10 0A"},
      {"airlock quota of 64 bits", node("", ComputeNodeAirlock{.quota_bytes = 1ull << 40}),
       "32 07 08 80 80 80 80 80 20"},
      {"branch at its defaults", node("", ComputeNodeBranch{}), "1A 00"},
      {"branch with Zip", node("", ComputeNodeBranch{.output_format = ComputeNodeOutputFormat::Zip}), "1A 02 18 01"},
      {"branch with protocol version 0", node("", ComputeNodeBranch{.protocol = ComputeNodeProtocol{}}), "1A 02 22 00"},
      {"branch with protocol version 1", node("", ComputeNodeBranch{.protocol = ComputeNodeProtocol{1}}),
       "1A 04 22 02 08 01"},
      {"branch with output format -1", node("", branch_with_format(-1)), "1A 0B 18 FF FF FF FF FF FF FF FF FF 01"},
      {"branch with every field",
       node("", ComputeNodeBranch{.config = "\x01\x02",
                                  .dependencies = {"a", ""},
                                  .output_format = ComputeNodeOutputFormat::Zip,
                                  .protocol = ComputeNodeProtocol{1},
                                  .attestation_specification_id = "x"}),
       "1A 12 0A 02 01 02 12 01 61 12 00 18 01 22 02 08 01 2A 01 78"},
      {"window of 60 seconds and 10 executions", with_rate_limit(ComputeNode{}, window(60, 10)),
       "2A 06 0A 04 08 3C 10 0A"},
      {"window with both fields 0", with_rate_limit(ComputeNode{}, window(0, 0)), "2A 02 0A 00"},
      {"no kind", ComputeNode{.node_name = "n"}, "0A 01 6E"},
  };
  expect_encodings<ComputeNode>(cases);
}

TEST(ComputeNode, Decodings) {
  // Two occurrences of the same kind merge, so the dependencies a and b end up in one list,
  // whereas a different kind replaces the one before it. A bool sent as 2 is written again as 1,
  // but an unknown output format keeps its number. Tags 38 and 42 are fields 7 and 8, which are
  // skipped.
  const DecodeCase<ComputeNode> cases[] = {
      {"is_required of 2 is true", "12 02 08 02", node("", ComputeNodeLeaf{true}), "12 02 08 01"},
      {"output format 7 is kept", "1A 02 18 07", node("", branch_with_format(7)), "1A 02 18 07"},
      {"a leaf then a branch ends as the branch", "12 00 1A 00", node("", ComputeNodeBranch{})},
      {"two branch occurrences merge", "1A 03 12 01 61 1A 03 12 01 62",
       node("", ComputeNodeBranch{.dependencies = {"a", "b"}})},
      {"fields 5 and 6 in either order", "2A 00 32 00", with_rate_limit(node("", ComputeNodeAirlock{}), {}),
       "32 00 2A 00"},
      {"numbers above 6 are skipped", "38 01 42 00", ComputeNode{}},
      {"config bytes need not be UTF-8", "1A 03 0A 01 FF", node("", ComputeNodeBranch{.config = "\xff"})},
  };
  expect_decodings<ComputeNode>(cases);
}

TEST(ComputeNode, DecodeErrors) {
  // The first byte is the length of the message. In the window row, 12 is field 2 with the
  // length-delimited wire type where a number is expected. In the protocol row the input ends
  // right after the tag 08, so the varint has no bytes. The path in each message runs from the
  // innermost field outwards. Dependencies must be UTF-8, unlike the config bytes accepted above.
  const ErrorCase cases[] = {
      {"is_required length-delimited", "04 12 02 0A 00",
       "failed to decode Protobuf message: ComputeNodeLeaf.is_required: ComputeNode.node: invalid wire type: "
       "LengthDelimited (expected Varint)"},
      {"dependency not UTF-8", "05 1A 03 12 01 FF",
       "failed to decode Protobuf message: ComputeNodeBranch.dependencies: ComputeNode.node: invalid string value: "
       "data "
       "is not UTF-8 encoded"},
      {"window field as length-delimited", "06 2A 04 0A 02 12 00",
       "failed to decode Protobuf message: WindowRateLimitingConfig.num_max_executions: RateLimitingConfig.method: "
       "ComputeNode.rate_limiting: invalid wire type: LengthDelimited (expected Varint)"},
      {"protocol version cut", "05 1A 03 22 01 08",
       "failed to decode Protobuf message: ComputeNodeProtocol.version: ComputeNodeBranch.protocol: ComputeNode.node: "
       "invalid varint"},
      {"airlocked dependency not UTF-8", "05 32 03 12 01 FF",
       "failed to decode Protobuf message: ComputeNodeAirlock.airlocked_dependency: ComputeNode.node: invalid string "
       "value: data is not UTF-8 encoded"},
  };
  expect_decode_errors<ComputeNode>(cases);
}

}  // namespace
}  // namespace tessel::test
