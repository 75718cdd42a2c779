/*
 * Pins the exact characters of debug texts: the compact form on one line, the pretty form, and the
 * bounded form of each, which stops after 1 MiB and appends a count of the bytes left out. The
 * earlier tests compare with literal strings. The later ones write the whole text and derive the
 * expected bounded text from it, so there the unbounded form is the reference and its own shape
 * rests on the literal tests.
 */
#include "tessel/proto/debug_text.hpp"

#include <limits>
#include <tuple>

#include <gtest/gtest.h>

#include "sample_messages.hpp"
#include "tessel/util/bounded_text.hpp"
#include "tessel/util/debug_quote.hpp"

namespace tessel::test {
namespace {

using proto::debug_text;
using proto::pretty_debug_text;

// Absent and empty fields are written too, so a field added to Sample changes this text. The order
// is that of the table in describe, not of the field numbers: choice, with members 17 and 20,
// follows blobs, which is 21.
constexpr const char* defaults_text =
    "Sample { text: \"\", blob: [], flag: false, u32: 0, u64: 0, i32: 0, i64: 0, ratio: 0.0, colour: Red, "
    "maybe_count: None, maybe_text: None, inner: None, names: [], items: [], files: {}, entries: {}, "
    "maybe_ratio: None, blobs: [], choice: None }";

TEST(DebugText, CompactShowsEveryFieldInTableOrderWithTheOneofLast) {
  EXPECT_EQ(debug_text(Sample{}), defaults_text);

  Sample s;
  s.text = "a\"b\nc";
  s.blob = std::string("\0\x01\xff", 3);
  s.flag = true;
  s.u64 = std::numeric_limits<std::uint64_t>::max();
  s.i32 = -1;
  s.ratio = 0.5f;
  s.colour = Colour::Green;
  // A present zero must show as Some(0) and the present empty string below as Some(""), not as
  // None.
  s.maybe_count = 0;
  s.maybe_text = "";
  s.inner = Inner{"x", -3};
  s.names = {"p", ""};
  s.items = {Inner{}};
  // Given out of order on purpose: std::map sorts its keys, so the text has "a" before "b".
  s.files = {{"b", "\x02"}, {"a", ""}};
  s.entries = {{"k", Inner{}}};
  s.maybe_ratio = 2.0f;
  s.blobs = {"", "\x07"};
  // The name Text in the output comes from the member's entry in the oneof table, not from the C++
  // type.
  s.choice.emplace<1>("t");
  EXPECT_EQ(
      debug_text(s),
      "Sample { text: \"a\\\"b\\nc\", blob: [0, 1, 255], flag: true, u32: 0, u64: 18446744073709551615, i32: -1, "
      "i64: 0, ratio: 0.5, colour: Green, maybe_count: Some(0), maybe_text: Some(\"\"), "
      "inner: Some(Inner { text: \"x\", number: -3 }), names: [\"p\", \"\"], items: [Inner { text: \"\", number: 0 }], "
      "files: {\"a\": [], \"b\": [2]}, entries: {\"k\": Inner { text: \"\", number: 0 }}, maybe_ratio: Some(2.0), "
      "blobs: [[], [7]], choice: Some(Text(\"t\")) }");
}

TEST(DebugText, ScalarForms) {
  struct Case {
    Sample message;
    std::string field;
  } cases[] = {
      {Sample{.colour = static_cast<Colour>(7)}, "colour: 7"},
      {Sample{.colour = static_cast<Colour>(-1)}, "colour: -1"},
      {Sample{.ratio = std::numeric_limits<float>::quiet_NaN()}, "ratio: NaN"},
      {Sample{.ratio = -1.25f}, "ratio: -1.25"},
      {Sample{.ratio = 100.0f}, "ratio: 100.0"},
      {Sample{.ratio = 0.1f}, "ratio: 0.1"},
  };
  // The comma on each side makes the match cover the whole value: "ratio: 0.1," would not be found
  // if the float were written with the digits of its double value, 0.10000000149. It works because
  // both tested fields have neighbours on either side.
  for (const Case& c : cases) EXPECT_NE(debug_text(c.message).find(", " + c.field + ","), std::string::npos) << c.field;
}

TEST(DebugText, PrettyIndentsEachLevelByFourSpaces) {
  Sample s;
  // Two bytes, to show that in the pretty form each byte of a bytes field gets its own line, while
  // empty lists and maps stay on one line as [] and {}.
  s.blob = "\x01\x02";
  s.inner = Inner{"x", 0};
  s.files = {{"a", "\x03"}};
  s.choice.emplace<2>(Inner{});
  const std::string text = pretty_debug_text(s);
  EXPECT_EQ(text,
            "Sample {\n"
            "    text: \"\",\n"
            "    blob: [\n"
            "        1,\n"
            "        2,\n"
            "    ],\n"
            "    flag: false,\n"
            "    u32: 0,\n"
            "    u64: 0,\n"
            "    i32: 0,\n"
            "    i64: 0,\n"
            "    ratio: 0.0,\n"
            "    colour: Red,\n"
            "    maybe_count: None,\n"
            "    maybe_text: None,\n"
            "    inner: Some(\n"
            "        Inner {\n"
            "            text: \"x\",\n"
            "            number: 0,\n"
            "        },\n"
            "    ),\n"
            "    names: [],\n"
            "    items: [],\n"
            "    files: {\n"
            "        \"a\": [\n"
            "            3,\n"
            "        ],\n"
            "    },\n"
            "    entries: {},\n"
            "    maybe_ratio: None,\n"
            "    blobs: [],\n"
            "    choice: Some(\n"
            "        Item(\n"
            "            Inner {\n"
            "                text: \"\",\n"
            "                number: 0,\n"
            "            },\n"
            "        ),\n"
            "    ),\n"
            "}");
}

TEST(DebugText, ListsAndPairsOfMessages) {
  const std::vector<Inner> none;
  const std::vector<Inner> two = {Inner{"a", 1}, Inner{}};
  EXPECT_EQ(debug_text(none), "[]");
  EXPECT_EQ(debug_text(two), "[Inner { text: \"a\", number: 1 }, Inner { text: \"\", number: 0 }]");
  const Inner head{"h", 0};
  // The tuple holds references to head and none; it is written in parentheses just as the
  // std::pair below is.
  EXPECT_EQ(debug_text(std::tie(head, none)), "(Inner { text: \"h\", number: 0 }, [])");
  EXPECT_EQ(pretty_debug_text(std::pair{Inner{}, two}),
            "(\n"
            "    Inner {\n"
            "        text: \"\",\n"
            "        number: 0,\n"
            "    },\n"
            "    [\n"
            "        Inner {\n"
            "            text: \"a\",\n"
            "            number: 1,\n"
            "        },\n"
            "        Inner {\n"
            "            text: \"\",\n"
            "            number: 0,\n"
            "        },\n"
            "    ],\n"
            ")");
}

// An error quotes at most the first MiB of a debug text: the rest is counted, not kept.
TEST(DebugText, TheBoundedFormsKeepTheFirstMebibyteAndCountTheRest) {
  Sample small;
  small.text = "x";
  // Below the limit the bounded forms add no marker and equal the whole text.
  EXPECT_EQ(proto::bounded_debug_text(small), debug_text(small));
  EXPECT_EQ(proto::bounded_pretty_debug_text(small), pretty_debug_text(small));

  Sample big;
  big.blob = std::string(400000, '\x07');  // a line per byte in the pretty form
  // The text field is written before blob and is 3 MiB long, so the cut falls among the letters in
  // both forms. The two-byte character at its end and the whole blob are then only counted.
  big.text = std::string(3 << 20, 'y') + "\xc3\xa9";
  for (const bool pretty : {false, true}) {
    const std::string whole = pretty ? pretty_debug_text(big) : debug_text(big);
    const std::string bounded = pretty ? proto::bounded_pretty_debug_text(big) : proto::bounded_debug_text(big);
    // Must stop the test on failure: with a shorter text the unsigned subtraction below would wrap
    // around to a huge count.
    ASSERT_GT(whole.size(), std::size_t{1} << 20);
    EXPECT_EQ(bounded, whole.substr(0, 1 << 20) + "... (" + std::to_string(whole.size() - (1 << 20)) + " bytes more)");
  }
}

// A quoted text that passes the cut is written up to it and counted past it: the cut may fall inside an escape or
// inside a character of several bytes, and what follows is counted as its escaped form.
TEST(DebugText, ATextThatPassesTheCutIsCountedAsItsEscapedForm) {
  const std::string units[] = {"\x01", "\x1f\"", "e\xcc\x81", "\xc3\xa9", "\xe2\x80\x8b\xf0\x9f\x98\x80"};
  // The 2 taken off the quoted size stands for the surrounding quotes, which are not repeated with
  // the unit. A unit of 2 escaped bytes is repeated 1310720 / 2 + 1 = 655361 times.
  for (const std::string& unit : units) {
    // Escaped, the units take a quarter more than the cut.
    const std::size_t repeats = (5u << 18) / (util::debug_quoted_size(unit) - 2) + 1;
    std::string repeated;
    for (std::size_t i = 0; i < repeats; ++i) repeated += unit;
    // Each pad shifts the units by one more byte against the cut, so that it falls at different
    // places within an escape or a character.
    for (const std::size_t pad : {0, 1, 2, 3, 4, 5, 6, 7}) {
      Sample big;
      big.text = std::string(pad, 'p') + repeated;
      // The text field alone passes the cut, so this second copy lies wholly beyond it and must be
      // counted without being written.
      big.names = {repeated};
      for (const bool pretty : {false, true}) {
        const std::string whole = pretty ? pretty_debug_text(big) : debug_text(big);
        const std::string bounded = pretty ? proto::bounded_pretty_debug_text(big) : proto::bounded_debug_text(big);
        // The expected head comes from cut_text rather than from a plain substr at 1 MiB, so the
        // writer must stop exactly where that function does, whatever character stands there.
        const util::CutText cut = util::cut_text(whole);
        // Without bytes past the cut the comparison would say nothing about counting.
        ASSERT_GT(cut.more, 0u);
        EXPECT_EQ(bounded, std::string(cut.head) + util::more_marker(cut))
            << unit << ", pad " << pad << (pretty ? ", pretty" : ", compact");
      }
    }
  }
}

// Past the cut the bytes lists, quoted texts and groups are counted without being written: the count is that of the
// whole text, wherever the cut falls.
TEST(DebugText, TheBoundedFormsCountWhatFollowsTheCutAsTheWholeTextHasIt) {
  // At more than 3000 blob bytes each, averaging over four characters per byte in the compact
  // form, 120 samples give some 1.6 million characters. The cut therefore falls inside the list
  // with many samples still to count.
  std::vector<Sample> samples(120);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    Sample& sample = samples[i];
    // Since 37 is odd, any 256 bytes in a row hold every value once, which mixes numbers of one,
    // two and three digits. Sample 0 starts 0, 37, 74, 111.
    for (std::size_t b = 0; b < 3000 + i; ++b) sample.blob.push_back(static_cast<char>((b * 37 + i) % 256));
    sample.text = "t\n\"" + std::to_string(i);
    // Texts long enough to be scanned in blocks, with one character to escape (or none) at a place that moves.
    const char* const escapes[] = {"", "\x01", "\x7f", "\\", "\"", "\xc3\xa9", "\xe2\x80\x8b"};
    // The prefix length repeats after 37 samples and the escape after 7. The two share no factor,
    // so no combination comes twice among the 120 samples.
    sample.names = {std::string(i % 37, 'n') + escapes[i % std::size(escapes)] + std::string(20, 'm')};
    sample.blobs = {"", std::string(1, static_cast<char>(i)), "\xff\x00\x09"};
    sample.files = {{"f\x01", std::string(i % 4, '\x63')}};
    sample.items = {Inner{.text = "in", .number = static_cast<std::int32_t>(i)}};
  }
  for (const std::size_t pad : {0, 1, 2, 3, 5, 8, 13, 1000}) {
    // Lengthening a text in the first sample moves everything after it, and so moves what the cut
    // falls on.
    samples[0].maybe_text = std::string(pad, 'p');
    for (const bool pretty : {false, true}) {
      // The second tuple member comes after the whole list, so a complete message is counted past
      // the cut.
      const auto pair = std::tie(samples, samples[1]);
      const std::string whole = pretty ? pretty_debug_text(pair) : debug_text(pair);
      const std::string bounded = pretty ? proto::bounded_pretty_debug_text(pair) : proto::bounded_debug_text(pair);
      ASSERT_GT(whole.size(), std::size_t{1} << 20);
      EXPECT_EQ(bounded, whole.substr(0, 1 << 20) + "... (" + std::to_string(whole.size() - (1 << 20)) + " bytes more)")
          << "pad " << pad << (pretty ? ", pretty" : ", compact");
    }
  }
}

}  // namespace
}  // namespace tessel::test
