#include "tessel/feature/element_ids.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "../support/colliding_ids.hpp"
#include "../support/commit_texts.hpp"
#include "tessel/error.hpp"

namespace {

using namespace tessel::feature;
using tessel::CompileError;
using tessel::test::message_of;

struct Made {
  std::string id;
  ElementSource source;
  bool shared = false;
};

// The refusal of recording `made` in order, or "no error" when every id is taken.
std::string refusal_of_ids(const std::vector<Made>& made) {
  return message_of<CompileError>([&] {
    ElementIds ids;
    for (const Made& element : made) {
      if (element.shared) {
        ids.add_shared(element.id, element.source);
      } else {
        ids.add(element.id, element.source);
      }
    }
  });
}

TEST(ElementIds, ASecondElementOfOneIdIsRefusedNamingTheIdAndItsSources) {
  const ElementSource node_a{"node", "a"};
  const ElementSource node_b{"node", "b"};
  const ElementSource shared{"shared environment", std::nullopt};
  const struct {
    const char* name;
    std::vector<Made> made;
    std::string refusal;
  } cases[] = {
      {"distinct ids", {{"a", node_a}, {"a_leaf", node_a}, {"b", node_b}}, "no error"},
      {"one source listed twice",
       {{"a", node_a}, {"b", node_b}, {"a", node_a}},
       R"(Duplicate element id "a": the node "a" is listed twice)"},
      {"two sources",
       {{"x", node_a}, {"x", {"enclave specification", "x"}}},
       R"(Duplicate element id "x": made from the node "a" and from the enclave specification "x")"},
      {"a source without a name",
       {{"authentication_method", {"room's authentication method", std::nullopt}},
        {"authentication_method", {"node", "authentication_method"}}},
       R"(Duplicate element id "authentication_method": made from the room's authentication method and from the )"
       R"(node "authentication_method")"},
      {"an empty name is quoted",
       {{"", {"node", ""}}, {"", {"node", ""}}},
       R"(Duplicate element id "": the node "" is listed twice)"},
      {"quotes escaped",
       {{"p\"\n", {"publisher e-mail", "p\"\n"}}, {"p\"\n", {"publisher e-mail", "p\"\n"}}},
       R"(Duplicate element id "p\"\n": the publisher e-mail "p\"\n" is listed twice)"},
      {"shared, made again", {{"env", shared, true}, {"b", node_b}, {"env", shared, true}}, "no error"},
      {"shared, then from another source",
       {{"env", shared, true}, {"env", node_a}},
       R"(Duplicate element id "env": made from the shared environment and from the node "a")"},
      {"from another source, then shared",
       {{"env", node_a}, {"env", shared, true}},
       R"(Duplicate element id "env": made from the node "a" and from the shared environment)"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal_of_ids(c.made), c.refusal) << c.name;
}

// Thousands of ids that differ only in a number, as a room's node ids do: each is told apart from
// the others while the table grows (with and without room reserved), and the first one recorded
// is still found at the end.
TEST(ElementIds, ManyAlikeIdsAreToldApartAsTheTableGrows) {
  for (const std::size_t reserved : {std::size_t{0}, std::size_t{100}, std::size_t{20000}}) {
    const std::string refusal = message_of<CompileError>([&] {
      ElementIds ids;
      ids.reserve(reserved);
      for (int i = 0; i < 20000; ++i) {
        ids.add("table_" + std::to_string(i) + "_validation_report", {"node", "n"});
        ids.add(std::to_string(i), {"node", "n"});
      }
      ids.add("", {"node", "first"});
      ids.add("table_0_validation_report", {"node", "again"});
    });
    EXPECT_EQ(refusal, R"(Duplicate element id "table_0_validation_report": made from the node "n" and from the )"
                       R"(node "again")")
        << reserved;
  }
}

// Ids of every length a text's size is written in (one byte below 255, nine from it on), recorded one at a time and
// as a run (the longest last, and first): each is told apart from the others, and one made again is refused naming
// both sources.
TEST(ElementIds, IdsOfEveryLengthAreRecordedAndFound) {
  std::vector<std::string> texts;
  for (const std::size_t size : {0, 1, 7, 8, 16, 17, 32, 33, 254, 255, 256, 70000}) {
    texts.push_back(std::string(size, 'i'));
    texts.push_back(std::string(size, 'i') + "j");
  }
  // The longest first, then those of 8 bytes and more, then the shorter ones: the room that the longest makes for
  // itself leaves the room that the run made at its start for the short ones after it.
  std::vector<std::string> longest_first = {texts.back()};
  longest_first.insert(longest_first.end(), texts.begin() + 6, texts.end() - 1);
  longest_first.insert(longest_first.end(), texts.begin(), texts.begin() + 6);
  const std::vector<std::string>* const runs[] = {nullptr, &texts, &longest_first};  // none: one at a time
  for (const std::vector<std::string>* run : runs) {
    for (const std::string& again : texts) {
      const std::string refusal = message_of<CompileError>([&] {
        ElementIds ids;
        if (run) {
          ids.add_all(*run, {"node", "all"});
        } else {
          for (const std::string& id : texts) ids.add(id, {"node", "one"});
        }
        ids.add(again, {"participant", "p"});
      });
      EXPECT_TRUE(refusal.starts_with("Duplicate element id ")) << again.size();
      EXPECT_TRUE(refusal.ends_with(run ? R"(: made from the node "all" and from the participant "p")"
                                        : R"(: made from the node "one" and from the participant "p")"))
          << again.size() << ' ' << refusal.substr(refusal.size() - 60);
    }
  }
}

// Runs of ids from several sources: a refusal names the source of the run that made the first id, before, after and
// between runs, and a run that records nothing (its ids let be) leaves the others' as they are.
TEST(ElementIds, ARefusalNamesTheSourceOfTheFirstIdsRun) {
  const ElementSource shared{"shared environment", std::nullopt};
  const std::vector<std::string> a = {"a", "a_leaf"};
  const std::vector<std::string> b = {"b", "b_leaf", "b_report"};
  const auto refusal_of = [&](const std::string& again) {
    return message_of<CompileError>([&] {
      ElementIds ids;
      ids.add_shared("env", shared);
      ids.add_all(a, {"node", "a"});
      ids.add_shared("env", shared);
      ids.add_all(b, {"node", "b"});
      ids.add(again, {"participant", "p"});
    });
  };
  EXPECT_EQ(refusal_of("env"), R"(Duplicate element id "env": made from the shared environment and from the )"
                               R"(participant "p")");
  EXPECT_EQ(refusal_of("a_leaf"), R"(Duplicate element id "a_leaf": made from the node "a" and from the participant )"
                                  R"("p")");
  EXPECT_EQ(refusal_of("b"), R"(Duplicate element id "b": made from the node "b" and from the participant "p")");
  EXPECT_EQ(refusal_of("b_report"), R"(Duplicate element id "b_report": made from the node "b" and from the )"
                                    R"(participant "p")");
  EXPECT_EQ(refusal_of("c"), "no error");
}

// The time to record `ids` once.
std::chrono::duration<double> recording_time(const std::vector<std::string>& ids) {
  const auto start = std::chrono::steady_clock::now();
  ElementIds recorded;
  for (const std::string& id : ids) recorded.add(id, {"node", std::nullopt});
  return std::chrono::steady_clock::now() - start;
}

// 10^5 ids chosen to share a slot under the table's former, unkeyed hash (all of them, which made
// recording them quadratic) are recorded in at most twice the time of random ids (10^6 ids, whose
// crafting takes seconds, in the benchmark of rooms of such ids: bench/data_science_v5.cpp); and
// so are 3 * 10^4 ids whose first 8 bytes are the table key's multiplier (such ids once all hashed
// alike, 13 s to record against 0.07 s) or the hash's first state (which zeroes the first
// product's input operand), against random ids of their 16 bytes.
TEST(ElementIds, IdsCraftedToCollideCostNoMoreThanRandomOnes) {
  constexpr std::size_t count = 100000;
  const std::vector<std::string> crafted = tessel::test::colliding_ids(count);
  for (const std::size_t i : {std::size_t{0}, count / 2, count - 1}) {
    ASSERT_EQ(tessel::test::former_hash(crafted[i]) & 0xffffffff, tessel::test::shared_low_bits) << i;
  }
  const std::vector<std::string> random = tessel::test::random_ids(count);
  // The key the table draws (the process's, there being no fork between).
  const tessel::util::HashKey key = tessel::util::process_hash_key();
  constexpr std::size_t key_word_count = 30000;
  std::vector<std::string> multiplier_led, first_state_led, random_pairs;
  for (std::size_t i = 0; i < key_word_count; ++i) {
    multiplier_led.push_back(tessel::test::id_of_word(key.multiplier) + random[i]);
    std::uint64_t last;
    std::memcpy(&last, random[i].data(), 8);
    first_state_led.push_back(tessel::test::id_of_word(tessel::util::keyed_hash_detail::first_state(16 ^ last, key)) +
                              random[i]);
    random_pairs.push_back(random[count - 1 - i] + random[i]);
  }
  struct Case {
    const char* name;
    const std::vector<std::string>& ids;
    const std::vector<std::string>& random;
  };
  for (const Case& kind : {Case{"crafted", crafted, random}, Case{"the multiplier first", multiplier_led, random_pairs},
                           Case{"the first state first", first_state_led, random_pairs}}) {
    // The least of seven rounds of each, the two interleaved, so that a busy machine slows both alike.
    double crafted_time = std::numeric_limits<double>::max();
    double random_time = std::numeric_limits<double>::max();
    for (int round = 0; round < 7; ++round) {
      crafted_time = std::min(crafted_time, recording_time(kind.ids).count());
      random_time = std::min(random_time, recording_time(kind.random).count());
    }
    EXPECT_LE(crafted_time, 2 * random_time)
        << kind.name << ": " << crafted_time << " s against " << random_time << " s";
  }
}

TEST(ElementIds, EnclaveSpecificationsOfOneIdAreRefused) {
  const EnclaveSpecificationV0 driver{.id = "d", .attestation_proto_base64 = "", .worker_protocol = 1};
  const auto python = [](std::string id) {
    return EnclaveSpecificationV0{.id = std::move(id), .attestation_proto_base64 = "", .worker_protocol = 2};
  };
  EXPECT_EQ(message_of<CompileError>([&] { check_enclave_element_ids(driver, python("p")); }), "no error");
  EXPECT_EQ(message_of<CompileError>([&] { check_enclave_element_ids(driver, python("d")); }),
            R"(Duplicate element id "attestation_specification-d": made from the driver enclave specification "d" )"
            R"(and from the python enclave specification "d")");
}

}  // namespace
