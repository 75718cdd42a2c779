/*
 * Checks that writing two debug texts in one call gives exactly the characters that two separate
 * calls give. Each test encodes messages, decodes them into views through Views, and compares the
 * output of together with that of separately, which serves as the reference. The cases vary where
 * two values differ, in a field, a list, a map, a oneof or a tuple, and on which side of the 1 MiB
 * cut the difference falls. Pairs are also tried in swapped order, so a second text that grows in
 * one run shrinks in the other.
 */
#include "tessel/proto/debug_text_pair.hpp"

#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "sample_messages.hpp"
#include "tessel/proto/arena.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/proto/debug_text.hpp"
#include "tessel/proto/view_decode.hpp"

namespace tessel::test {
namespace {

// Both helpers must write this same separator, or their outputs would differ even where the debug
// texts agree.
constexpr std::string_view between = " but got: ";

// Views of messages, decoded from encodings that the views' strings and bytes point into.
struct Views {
  proto::Arena arena;
  // The decoded views point into these strings, so the strings must live as long as the views.
  // When the vector grows, a moved string keeps its heap buffer and with it the addresses the
  // views hold. That covers encodings too long to be stored inside the string object, as those
  // built from full_sample are.
  std::vector<std::string> bytes;

  const proto::View<Sample>& of(const Sample& message) {
    // Decoding must read the stored string that emplace_back returns: views into the temporary
    // encoding would dangle after this line.
    const std::string& encoded = bytes.emplace_back(proto::encode_length_delimited(message));
    return proto::decode_view<Sample>(encoded, arena);
  }
};

// What the pair's texts must be: each written on its own.
template <class T>
std::string separately(const T& value, const T& other) {
  std::string text = "Expected: ";
  proto::append_bounded_debug_text(text, value);
  text += between;
  proto::append_bounded_debug_text(text, other);
  return text;
}

template <class T>
std::string together(const T& value, const T& other) {
  std::string text = "Expected: ";
  proto::append_bounded_debug_texts(text, value, between, other);
  return text;
}

Sample full_sample() {
  Sample s;
  s.text = "a\"b";
  // The length is given because the literal starts with a zero byte and would otherwise make an
  // empty string.
  s.blob = std::string("\0\x01\xff", 3);
  s.u64 = 7;
  s.ratio = 0.5f;
  // Present but zero, which prints differently from absent, so the case that resets it changes the
  // text.
  s.maybe_count = 0;
  s.inner = Inner{"x", -3};
  s.names = {"p", ""};
  s.items = {Inner{}, Inner{"i", 2}};
  s.files = {{"a", "\x02"}, {"b", ""}};
  s.entries = {{"k", Inner{"v", 1}}};
  s.blobs = {"", "\x07"};
  s.choice.emplace<2>(Inner{"c", 4});
  return s;
}

// The second text is the first with the parts where the two differ written anew: whatever differs, at whatever
// depth and in whatever shape, the texts are those written one by one.
TEST(DebugTextPair, WritesBothTextsAsEachIsWrittenAlone) {
  struct Case {
    const char* name;
    void (*change)(Sample&);
  } cases[] = {
      {"nothing", [](Sample&) {}},
      {"a string", [](Sample& s) { s.text = "a\"c\n"; }},
      {"bytes", [](Sample& s) { s.blob = "\x01"; }},
      {"a scalar", [](Sample& s) { s.u64 = 18446744073709551615u; }},
      {"a float", [](Sample& s) { s.ratio = 2.0f; }},
      {"a NaN on both sides", [](Sample& s) { s.ratio = std::numeric_limits<float>::quiet_NaN(); }},
      {"an enumeration outside its names", [](Sample& s) { s.colour = static_cast<Colour>(9); }},
      {"an optional made absent", [](Sample& s) { s.maybe_count.reset(); }},
      {"an optional's value", [](Sample& s) { s.maybe_count = 12; }},
      {"an optional message made absent", [](Sample& s) { s.inner.reset(); }},
      {"inside an optional message", [](Sample& s) { s.inner->number = 5; }},
      {"a list made longer", [](Sample& s) { s.names.push_back("q"); }},
      {"a list made empty", [](Sample& s) { s.items.clear(); }},
      {"inside a list's message", [](Sample& s) { s.items[1].text = "j"; }},
      {"a map key",
       [](Sample& s) {
         s.files = {{"a", "\x02"}, {"c", ""}};
       }},
      {"a map value", [](Sample& s) { s.entries["k"].text = "w"; }},
      {"a map made longer", [](Sample& s) { s.files["z"] = "z"; }},
      {"a oneof's member", [](Sample& s) { s.choice.emplace<1>("t"); }},
      {"a oneof unset", [](Sample& s) { s.choice.emplace<0>(); }},
      {"inside a oneof's message", [](Sample& s) { std::get<2>(s.choice).number = 8; }},
      {"several places", [](Sample& s) { s.text = "t", s.items[0].number = 1, s.blobs[1] = "\x08\x09"; }},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh sample, so changes do not add up from one case to the next.
    Sample changed = full_sample();
    c.change(changed);
    Views views;
    const auto& first = views.of(full_sample());
    const auto& second = views.of(changed);
    EXPECT_EQ(together(first, second), separately(first, second)) << c.name;
    EXPECT_EQ(together(second, first), separately(second, first)) << c.name;
    // The same view on both sides. In the NaN case the value is unequal to itself, yet both texts
    // must come out alike.
    EXPECT_EQ(together(second, second), separately(second, second)) << c.name;
  }
}

TEST(DebugTextPair, ListsOfPointersAndTuples) {
  Views views;
  const auto& a = views.of(full_sample());
  Sample changed = full_sample();
  changed.names = {"other"};
  const auto& b = views.of(changed);
  using Pointers = std::vector<const proto::View<Sample>*>;
  const Pointers one = {&a};
  const Pointers same_length = {&b};
  const Pointers longer = {&a, &b};
  // The first tuple members differ in every round, while the lists are in turn identical, equal in
  // length with another element, and longer by one.
  for (const Pointers* others : {&one, &same_length, &longer}) {
    EXPECT_EQ(together(std::tie(a, one), std::tie(b, *others)), separately(std::tie(a, one), std::tie(b, *others)));
  }
}

// Each text is cut after its first MiB, counting the rest, however long either is: a first text that is cut, a
// second that is cut while the first is not, a difference past the cut or before it, one that makes the second text
// longer or shorter.
TEST(DebugTextPair, EachTextIsCutAfterItsFirstMebibyte) {
  const std::size_t mebibyte = std::size_t{1} << 20;
  Sample small = full_sample();
  Sample large = full_sample();
  large.text = std::string(mebibyte + 100, 'l');
  Sample large_changed_late = large;
  // The oneof is written last, so this difference lies past the cut: the kept parts are equal and
  // only the counts of the rest can differ.
  large_changed_late.choice.emplace<1>("late");
  Sample near = full_sample();
  // Leaves 2000 bytes for the other fields, so this text stays whole, while the 3000 characters
  // added below push the longer one over the cut.
  near.text = std::string(mebibyte - 2000, 'n');
  Sample near_longer = near;
  near_longer.names.push_back(std::string(3000, 'm'));
  Sample blobs = full_sample();
  // The byte 0x64 is written as "100, ", five characters, so the first element alone takes about
  // 1.5 million and the second lies past the cut.
  blobs.blobs = {std::string(300000, '\x64'), "\x01"};
  Sample blobs_changed = blobs;
  blobs_changed.blobs[1] = std::string(200, '\x02');
  Sample blobs_changed_early = blobs;
  blobs_changed_early.blob = std::string(50, '\x03');
  const std::pair<const Sample*, const Sample*> pairs[] = {
      {&small, &large},
      {&large, &small},
      {&large, &large_changed_late},
      {&near, &near_longer},
      {&near_longer, &near},
      {&blobs, &blobs_changed},
      {&blobs_changed, &blobs},
      {&blobs, &blobs_changed_early},
      {&blobs_changed_early, &blobs},
  };
  for (const auto& [first_message, second_message] : pairs) {
    Views views;
    const auto& first = views.of(*first_message);
    const auto& second = views.of(*second_message);
    const std::string text = together(first, second);
    EXPECT_EQ(text, separately(first, second));
    // Beyond the two kept parts come two lead-ins of 10 characters and at most two markers of 17
    // characters plus their digits, which fit in 100.
    EXPECT_LE(text.size(), 2 * mebibyte + 100);
  }
}

}  // namespace
}  // namespace tessel::test
