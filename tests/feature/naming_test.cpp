/*
 * Checks how the names of report and log nodes are derived from a base name and which permissions
 * go with them. The helpers execute and retrieve build the expected Permission values, and the
 * generated lists are compared with them as whole vectors, so order and count matter as much as
 * content.
 */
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

TEST(NodeNaming, AppendsTheSuffixToTheBaseUnchanged) {
  struct Case {
    std::string name;
    std::string expected;
  };
  // The base is neither checked nor escaped: a space, a slash and non-ASCII bytes come through as
  // they are, and an empty base leaves just the suffix.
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
  const std::vector<Permission> expected = {execute("compute_insights_log"), retrieve("compute_insights_log"),
                                            execute("compute_insights_timer_report"),
                                            retrieve("compute_insights_timer_report")};
  EXPECT_EQ(entries, expected) << tessel::proto::debug_text(entries);
  // A base that already ends in a suffix gets it once more.
  const std::vector<Permission> step_log = {execute("step_log_log"), retrieve("step_log_log"),
                                            execute("step_log_timer_report"), retrieve("step_log_timer_report")};
  EXPECT_EQ(build_log_and_timer_report_entries("step_log"), step_log);
}

TEST(NodeNaming, LogAndTimerReportEntriesOfAListFollowItsOrder) {
  // The four entries of one base come before those of the next; they are not grouped by suffix or
  // by kind of permission.
  const std::vector<Permission> expected = {
      execute("first_log"),  retrieve("first_log"),  execute("first_timer_report"),  retrieve("first_timer_report"),
      execute("second_log"), retrieve("second_log"), execute("second_timer_report"), retrieve("second_timer_report")};
  EXPECT_EQ(build_log_and_timer_report_entries(std::vector<std::string>{"first", "second"}), expected);
  // Spelling out the vector type picks the overload for lists, which gives no entries when there
  // are no bases.
  EXPECT_TRUE(build_log_and_timer_report_entries(std::vector<std::string>{}).empty());
}

}  // namespace
