#include "tessel/feature/naming.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessel/proto/debug_text.hpp"

namespace {

using namespace tessel::feature;
using tessel::messages::ExecuteComputePermission;
using tessel::messages::Permission;
using tessel::messages::RetrieveComputeResultPermission;

Permission execute(std::string node) {
  Permission p;
  p.permission = ExecuteComputePermission{.compute_node_id = std::move(node)};
  return p;
}

Permission retrieve(std::string node) {
  Permission p;
  p.permission = RetrieveComputeResultPermission{.compute_node_id = std::move(node)};
  return p;
}

std::vector<Permission> entries_of(const std::string& node) {
  return {execute(node + "_log"), retrieve(node + "_log"), execute(node + "_timer_report"),
          retrieve(node + "_timer_report")};
}

TEST(NodeNaming, AppendsTheSuffixToTheBaseUnchanged) {
  struct Case {
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {format_validation_report_node_name("matching"), "matching_validation_report"},
      {format_validation_report_node_name(""), "_validation_report"},
      {format_validation_report_node_name("a b/\xc3\xa9"), "a b/\xc3\xa9_validation_report"},
      {format_env_report_node_name("lumq_media_dcr_python"), "lumq_media_dcr_python_env_report"},
      {format_env_report_node_name(""), "_env_report"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.name, c.expected);
}

TEST(NodeNaming, LogAndTimerReportEntriesComeInPairsLogFirst) {
  const auto entries = build_log_and_timer_report_entries("compute_insights");
  const std::vector<Permission> expected = {
      execute("compute_insights_log"), retrieve("compute_insights_log"),
      execute("compute_insights_timer_report"), retrieve("compute_insights_timer_report")};
  EXPECT_EQ(entries, expected) << tessel::proto::debug_text(entries);
  // A base that already ends in a suffix gets it once more.
  EXPECT_EQ(build_log_and_timer_report_entries("step_log"), entries_of("step_log"));
  EXPECT_EQ(build_log_and_timer_report_entries("step_log")[0], execute("step_log_log"));
}

TEST(NodeNaming, LogAndTimerReportEntriesOfAListFollowItsOrder) {
  std::vector<Permission> expected = entries_of("first");
  for (Permission& p : entries_of("second")) expected.push_back(std::move(p));
  EXPECT_EQ(build_log_and_timer_report_entries(std::vector<std::string>{"first", "second"}), expected);
  EXPECT_TRUE(build_log_and_timer_report_entries(std::vector<std::string>{}).empty());
}

}  // namespace
