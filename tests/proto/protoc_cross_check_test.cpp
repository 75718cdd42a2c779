/*
 * Pairs messages with protobuf text format for the same content and has protoc confirm that they
 * match. The cases cover a default message, one with every field filled, and one whose set values
 * are easily lost, and check runs after all of them are added.
 */
#include <limits>

#include <gtest/gtest.h>

#include "../support/protoc.hpp"
#include "sample_messages.hpp"

namespace tessel::test {
namespace {

TEST(ProtocCrossCheck, EveryFieldKind) {
  ProtocBatch batch("tests/proto");
  batch.add("sample.Sample", "", Sample{});

  Sample full;
  full.text = "caf\xc3\xa9 \xe5\x90\x8d";
  full.blob = std::string("\0\x01\xff", 3);
  full.flag = true;
  // Above the largest signed 32-bit value, so treating the field as signed would show as a
  // negative number.
  full.u32 = 4000000000u;
  full.u64 = std::numeric_limits<std::uint64_t>::max();
  full.i32 = -5;
  full.i64 = std::numeric_limits<std::int64_t>::min();
  full.ratio = 0.25f;
  full.colour = Colour::Green;
  full.maybe_count = 0;
  full.maybe_text = "";
  full.inner = Inner{"i", -1};
  full.names = {"", "n"};
  full.items = {Inner{}, Inner{"x", 2}};
  // std::map iterates these as "", "a.json", "b.json", while the text below lists them in another
  // order.
  full.files = {{"b.json", "{}"}, {"a.json", ""}, {"", "v"}};
  full.entries = {{"k", Inner{}}, {"l", Inner{"y", 0}}};
  full.maybe_ratio = 0.0f;
  full.blobs = {"", std::string("\0", 1)};
  full.choice.emplace<1>("");
  batch.add("sample.Sample",
            R"(text: "café 名" blob: "\000\001\377" flag: true u32: 4000000000 u64: 18446744073709551615 i32: -5
         i64: -9223372036854775808 ratio: 0.25 colour: GREEN maybe_count: 0 maybe_text: ""
         inner { text: "i" number: -1 } names: "" names: "n" items {} items { text: "x" number: 2 }
         files { key: "b.json" value: "{}" } files { key: "a.json" } files { value: "v" }
         entries { key: "k" value {} } entries { key: "l" value { text: "y" } }
         maybe_ratio: 0 blobs: "" blobs: "\000" choice_text: "")",
            full);

  Sample item;
  // The chosen member is an empty message: it must still be encoded, or the oneof would read back
  // as unset.
  item.choice.emplace<2>(Inner{});
  item.colour = static_cast<Colour>(7);
  batch.add("sample.Sample", "item {} colour: 7", item);
  batch.check();
}

}  // namespace
}  // namespace tessel::test
