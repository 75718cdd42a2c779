#include "tessel/kd_media/audience/dependencies.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tessel::kd_media;

Audience advertiser(std::string id) {
  AdvertiserAudience audience;
  audience.id = std::move(id);
  audience.audience_type = "t";
  return audience;
}

Audience lookalike(std::string id, std::string seed) {
  LookalikeAudience audience;
  audience.id = std::move(id);
  audience.source_ref = std::move(seed);
  audience.reach = 5;
  return audience;
}

Audience rule_based(std::string id, std::string base, std::vector<std::string> combined = {}) {
  RuleBasedAudience audience;
  audience.id = std::move(id);
  audience.source_ref = std::move(base);
  if (!combined.empty()) {
    audience.combine.emplace();
    for (std::string& ref : combined) {
      AudienceCombinator& combinator = audience.combine->emplace_back();
      combinator.source_ref = std::move(ref);
    }
  }
  return audience;
}

std::string failure(std::string_view target, const std::vector<Audience>& audiences, const AudienceIds& stop = {}) {
  try {
    find_audience_dependencies(target, audiences, stop);
  } catch (const tessel::CompileError& error) {
    return error.message();
  }
  return "ok";
}

TEST(AudienceDependencies, StopIdsEndTheWalkWithoutBeingCollected) {
  // T reaches the seed S of L only through L, and B both directly and through L's seed side.
  const std::vector<Audience> audiences = {advertiser("S"),     advertiser("B"),      rule_based("R", "S", {"B"}),
                                           lookalike("L", "R"), rule_based("M", "L"), rule_based("T", "M", {"B"})};
  EXPECT_EQ(find_audience_dependencies("T", audiences, {}), (AudienceIds{"B", "L", "M", "R", "S"}));
  EXPECT_EQ(find_audience_dependencies("T", audiences, {"L"}), (AudienceIds{"B", "M"}));
  EXPECT_EQ(find_audience_dependencies("T", audiences, {"T"}), AudienceIds{});
}

TEST(AudienceDependencies, ReportsTheFirstBrokenReferenceDepthFirst) {
  // R's first reference leads to X's missing "one" before R's own missing "two".
  const std::vector<Audience> audiences = {rule_based("R", "X", {"two"}), rule_based("X", "one")};
  EXPECT_EQ(failure("R", audiences), "Audience with id 'one' not found");
  // The list check fails every target, also one that reaches nothing broken.
  EXPECT_EQ(failure("X", {rule_based("R", "S", {"M"}), advertiser("S"), rule_based("X", "S")}),
            "Audience with id 'M' not found");
  // A replaced lookalike still makes T referenced: no root reaches T's broken reference, which
  // only T's own walk finds.
  const std::vector<Audience> hidden = {lookalike("Z", "T"), advertiser("Z"), rule_based("T", "S", {"M"}),
                                        advertiser("S")};
  EXPECT_EQ(failure("S", hidden), "ok");
  EXPECT_EQ(failure("T", hidden), "Audience with id 'M' not found");
}

TEST(AudienceDependencies, CyclesEndTheWalks) {
  // A return to the target keeps its text, also where the list check meets the cycle first.
  EXPECT_EQ(failure("A", {rule_based("A", "B"), rule_based("B", "A")}), "Node with id 'A' cannot be referenced");
  EXPECT_EQ(failure("A", {rule_based("R", "B"), rule_based("A", "B"), rule_based("B", "A")}),
            "Node with id 'A' cannot be referenced");
  // A cycle below the target, and one that only the list check reaches.
  EXPECT_EQ(failure("T", {rule_based("T", "A"), rule_based("A", "B"), rule_based("B", "A")}),
            "Audience with id 'A' is part of a reference cycle");
  EXPECT_EQ(failure("S", {advertiser("S"), rule_based("R", "A"), rule_based("A", "B"), rule_based("B", "A")}),
            "Audience with id 'A' is part of a reference cycle");
  // A cycle that nothing outside it refers to leaves other targets alone.
  EXPECT_EQ(failure("S", {advertiser("S"), rule_based("A", "B"), rule_based("B", "A")}), "ok");
}

TEST(AudienceDependencies, SharedAudiencesAreWalkedOnce) {
  // Each level refers twice to the next one: walking every path would take 2^64 steps.
  std::vector<Audience> audiences = {advertiser("a64")};
  for (int level = 63; level >= 0; --level) {
    const std::string next = "a" + std::to_string(level + 1);
    audiences.push_back(rule_based("a" + std::to_string(level), next, {next}));
  }
  EXPECT_EQ(find_audience_dependencies("a0", audiences, {}).size(), 64u);
}

}  // namespace
