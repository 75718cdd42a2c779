// What the code shared by the node families asks of a family's kinds, for every node family of
// the version table: an analyst of an environment node is given its report in every family
// whose nodes have environments.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "node_samples.hpp"
#include "tessel/data_science/permissions/participant_permissions.hpp"
#include "tessel/data_science/permissions/user_permissions.hpp"
#include "tessel/data_science/version_shapes.hpp"
#include "tessel/json/json.hpp"

namespace {

namespace ds = tessel::data_science;
namespace msg = tessel::messages;

// Looks through the tags that the family's JSON reader accepts for a computation kind, giving an
// answer that does not depend on the trait it is compared with.
template <int F>
bool family_tags_name(std::string_view tag) {
  return std::ranges::any_of(ds::ComputationNodeKind<F>::tags,
                             [&](const tessel::json::Variant& variant) { return variant.key == tag; });
}

msg::Permission compute_permission_on(std::string id) { return {msg::ExecuteComputePermission{std::move(id)}}; }
msg::Permission result_permission_on(std::string id) { return {msg::RetrieveComputeResultPermission{std::move(id)}}; }

// Reads an environment node from JSON, gives one analyst access to it and compares the whole
// permission element, so a missing, extra or reordered permission fails. The version serves only
// to label failures.
template <int F>
void expect_environment_report_permissions(int version) {
  SCOPED_TRACE("node family " + std::to_string(F) + " of v" + std::to_string(version));
  constexpr bool has_environments = ds::has_computation_kind<F, ds::EnvironmentComputationNode>;
  // The trait says what the family's documents read.
  EXPECT_EQ(has_environments, family_tags_name<F>("environment"));
  // Families without environments stop after the trait check, since their documents have no such
  // node to read.
  if constexpr (has_environments) {
    const std::string environment =
        R"({"kind":{"python":{"staticContentSpecificationId":"c","scriptingSpecificationId":"s","requirementsTxtContent":"pandas"}}})";
    ds::NodeMap<F> nodes;
    nodes.try_emplace("n", tessel::json::read<ds::Node<F>>(ds_test::computation("environment", environment)));
    const ds::Participant analyst{.user = "a@x.org", .permissions = {ds::AnalystPermission{.node_id = "n"}}};
    std::vector<msg::ConfigurationElement> elements;
    ds::build_user_permission_element(analyst, {}, elements, nodes);
    // Fatal on purpose: front() on an empty vector is undefined.
    ASSERT_EQ(elements.size(), 1u);
    // Node "n" yields two derived ids, "n_env_create" and "n_env_report", and the analyst needs
    // both the right to run and the right to fetch the result on each.
    EXPECT_EQ(elements.front(),
              ds::user_permission_element(
                  "a@x.org", {compute_permission_on("n_env_create"), result_permission_on("n_env_create"),
                              compute_permission_on("n_env_report"), result_permission_on("n_env_report")}));
  }
}

// The family is a template argument, so the rows cannot be visited by an ordinary loop; the fold
// expands to one call per row of the table. A family used by several versions is checked once for
// each of them.
template <std::size_t... Rows>
void expect_environment_report_permissions_of_rows(std::index_sequence<Rows...>) {
  (expect_environment_report_permissions<ds::version_shapes.rows[Rows].node_family>(
       ds::version_shapes.rows[Rows].version),
   ...);
}

TEST(DataScienceNodeFamily, AnalystOfAnEnvironmentGetsItsReportInEveryFamilyWithEnvironments) {
  expect_environment_report_permissions_of_rows(std::make_index_sequence<ds::version_shapes.rows.size()>());
  // Keeps the test from passing with nothing checked: if the trait were false for every family,
  // the permission part above would be skipped throughout. The extra parentheses hide the template
  // comma from the macro.
  EXPECT_TRUE((ds::has_computation_kind<ds::node_family(ds::latest_version), ds::EnvironmentComputationNode>));
}

}  // namespace
