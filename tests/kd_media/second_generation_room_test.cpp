/*
 * Builds second-generation rooms for a range of compute versions and feature lists and pins down
 * the result: element ids and their order, node dependencies, embedded file contents and the
 * number of permissions per role. Constructing a Room runs the graph builder once, which fills the
 * element and permission lists in its context; the tests then read those lists through the small
 * query helpers. The expected ids are spelled out by hand in shared helpers, so a change to the
 * order or naming of nodes in the builder has to be matched there. Each case constructs its own
 * Room, so no state passes between cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "tessel/kd_media/second/node_graph.hpp"
#include "tessel/kd_media/version_table.hpp"
#include "tessel/media/room_context.hpp"
#include "tessel/media/room_frame.hpp"
#include "tessel/messages/compute_node.hpp"

namespace {

using namespace tessel;
using Features = std::vector<std::string>;

media::ComputeFieldsWithDataPartners compute() {
  media::ComputeFieldsWithDataPartners fields;
  fields.id = "room";
  fields.name = "Room";
  fields.driver_enclave_specification = {.id = "driver", .attestation_proto_base64 = "AA==", .worker_protocol = 2};
  fields.python_enclave_specification = {.id = "python", .attestation_proto_base64 = "AA==", .worker_protocol = 3};
  return fields;
}

// The elements and the role permission lists of a room of compute `version` with `features`.
struct Room {
  media::ComputeFieldsWithDataPartners fields = compute();
  Features features;
  feature::ConsumerRequirements consumes;
  kd_media::KdMediaCompileState context;

  // Members are initialised in declaration order, so fields, features and consumes are complete
  // before the initialiser of context takes them; declaring context earlier would hand it members
  // that do not exist yet. The builder runs in the body, so a Room can be queried as soon as it is
  // constructed. The text "ARCHIVE" given here reappears in the lumq_media_dcr node, where a later
  // test looks for it.
  Room(int version, Features room_features)
      : features(std::move(room_features)),
        context{media::media_room_context(fields, features,
                                          {.container_resource_settings = false,
                                           .config_node = "config.json",
                                           .python_environment = kd_media::room_python_environment}),
                consumes} {
    kd_media::build_second_generation_node_graph(context, kd_media::version_row(version), "ARCHIVE");
  }

  std::vector<std::string> ids() const {
    std::vector<std::string> ids;
    for (const auto& element : context.elements) ids.push_back(element.id);
    return ids;
  }

  // The ids without the validation generator's nodes.
  std::vector<std::string> room_ids() const {
    // The match is on "_validation" anywhere in the id, so matching_validation is dropped and
    // score_users_for_model_evaluation is kept. The order of the remaining ids is unchanged, which
    // the order comparisons rely on.
    std::vector<std::string> kept;
    for (const std::string& id : ids()) {
      if (id.find("_validation") == std::string::npos) kept.push_back(id);
    }
    return kept;
  }

  // Finds the first element with this id and returns a reference into context.elements, valid only
  // while the Room lives. An unknown id throws, and so does std::get when the element is not a
  // compute node or the node is not a branch, so asking for the wrong kind of element fails the
  // test instead of returning something misleading.
  const messages::ComputeNodeBranch& branch(const std::string& id) const {
    for (const auto& element : context.elements) {
      if (element.id != id) continue;
      const auto& node = std::get<messages::ComputeNode>(element.element);
      return std::get<messages::ComputeNodeBranch>(node.node);
    }
    throw std::runtime_error("no element " + id);
  }
};

// A computation's three elements: its script node, its activation script, itself.
std::vector<std::string> computation(const std::string& name, const std::string& script = "") {
  // An empty script selects the default name: compute_overlap gives compute_overlap_script.py,
  // compute_overlap_env_activation_script and compute_overlap. A script passed explicitly is used
  // as it stands, without adding ".py".
  return {script.empty() ? name + "_script.py" : script, name + "_env_activation_script", name};
}

// The ids present whatever the features, in element order: 14 listed directly, 3 for
// ingest_embeddings and 4 times 3 for the other computations, 29 in all. authentication_method is
// left out because it closes the room, after whatever the features add, so callers deal with it
// themselves.
std::vector<std::string> fixed_ids() {
  std::vector<std::string> ids{"config.json",
                               "lumq_media_dcr_python_env_creation_script",
                               "lumq_media_dcr_python_env_requirements",
                               "lumq_media_dcr_python_env_create",
                               "lumq_media_dcr_python_env_report",
                               "lumq_media_dcr",
                               "attestation_specification-driver",
                               "attestation_specification-python",
                               "audiences",
                               "matching",
                               "segments",
                               "demographics",
                               "embeddings",
                               "audiences.json"};
  // ingest_embeddings is kept apart from the loop below because its script node is called
  // ingest_embeddings_script, with no ".py" ending.
  for (const auto& name : {"ingest_embeddings"}) {
    for (auto& id : computation(name, "ingest_embeddings_script")) ids.push_back(id);
  }
  for (const auto& name :
       {"compute_relevant_users", "compute_overlap", "compute_overlap_statistics", "get_data_attributes"}) {
    for (auto& id : computation(name)) ids.push_back(id);
  }
  return ids;
}

TEST(KdMediaSecondGenerationRoom, ElementOrderWithoutFeatures) {
  for (int version = 2; version <= 7; ++version) {
    SCOPED_TRACE(version);
    const Room room(version, {});
    std::vector<std::string> expected = fixed_ids();
    expected.push_back("authentication_method");
    EXPECT_EQ(room.room_ids(), expected);
    // Each dataset's validation nodes follow its leaf.
    const std::vector<std::string> ids = room.ids();
    // room_ids has filtered the validation nodes out of the comparison above, so their position is
    // checked here on the full list: the element right after each of these four leaves must be a
    // validation node. embeddings is not among them.
    for (const std::string leaf : {"audiences", "matching", "segments", "demographics"}) {
      const auto at = std::find(ids.begin(), ids.end(), leaf);
      ASSERT_NE(at + 1, ids.end());
      EXPECT_NE((at + 1)->find("_validation"), std::string::npos) << leaf;
    }
  }
}

TEST(KdMediaSecondGenerationRoom, ComputationsByFeature) {
  struct Case {
    Features features;
    std::vector<std::string> computations;  // after the fixed ones, in order
  };
  const std::vector<std::string> audience_block = {"generate_audience.json",
                                                   "lal_audience.json",
                                                   "get_audiences_for_advertiser",
                                                   "get_audiences_for_publisher",
                                                   "get_audience_user_list_for_publisher",
                                                   "create_audience_user_list",
                                                   "run_create_audience_user_list",
                                                   "estimate_audience_size_for_advertiser",
                                                   "estimate_audience_size_for_publisher"};
  const std::vector<std::string> lookalike_block = {"prepare_user_data",
                                                    "score_users",
                                                    "score_users_for_model_evaluation",
                                                    "estimate_audience_size_for_advertiser_lal",
                                                    "estimate_audience_size_for_publisher_lal",
                                                    "get_lookalike_audience_statistics_id",
                                                    "get_audience_user_list_for_publisher_lal",
                                                    "create_audience_user_list_lal",
                                                    "run_create_audience_user_list_lal"};
  // The first list is taken by value, so the shared blocks stay unchanged and can be reused by
  // several cases.
  auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The first case shows that the download and evaluation features add no computation by
  // themselves. Remarketing and rule-based audiences each bring the same audience block, and the
  // download feature then appends one more node. Lookalike audiences bring both blocks, with
  // compute_insights between them and the quality report last: 9 + 1 + 9 + 1 = 20 ids.
  const Case cases[] = {
      {{"ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_MODEL_PERFORMANCE_EVALUATION"}, {}},
      {{"ENABLE_INSIGHTS"}, {"compute_insights"}},
      {{"ENABLE_REMARKETING"}, audience_block},
      {{"ENABLE_RULE_BASED_AUDIENCES", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"},
       join(audience_block, {"get_audience_user_list_for_advertiser"})},
      {{"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS", "ENABLE_MODEL_PERFORMANCE_EVALUATION"},
       join(join(join(lookalike_block, {"compute_insights"}), audience_block), {"retrieve_model_quality_report"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.features.empty() ? "" : c.features.front());
    const Room room(5, c.features);
    const std::vector<std::string> fixed_nodes = fixed_ids();
    std::vector<std::string> found;
    for (const std::string& id : room.room_ids()) {
      const bool fixed = std::find(fixed_nodes.begin(), fixed_nodes.end(), id) != fixed_nodes.end();
      // Script and activation nodes accompany a computation, so dropping them leaves one id per
      // computation, plus the request files such as generate_audience.json. What remains is
      // exactly what the features added.
      const bool companion = id.ends_with("_script.py") || id.ends_with("_env_activation_script");
      if (!fixed && !companion && id != "authentication_method") found.push_back(id);
    }
    EXPECT_EQ(found, c.computations);
  }
}

TEST(KdMediaSecondGenerationRoom, ComputationsRunInTheRoomEnvironmentAndDebugModeCopiesThem) {
  const Room room(2, {"ENABLE_DEBUG_MODE"});
  const auto& overlap = room.branch("compute_overlap");
  // The order is part of the expectation: script first, then the datasets, the package archive,
  // the Python environment and the activation script last. The datasets are reached through their
  // validation nodes, not through the leaves themselves.
  EXPECT_EQ(overlap.dependencies,
            (std::vector<std::string>{"compute_overlap_script.py", "matching_validation", "audiences_validation",
                                      "lumq_media_dcr", "lumq_media_dcr_python_env_create",
                                      "compute_overlap_env_activation_script"}));
  EXPECT_EQ(overlap.attestation_specification_id, "attestation_specification-python");
  EXPECT_EQ(overlap.output_format, messages::ComputeNodeOutputFormat::Zip);
  EXPECT_NE(overlap.config.find("/input/env_activation.sh"), std::string::npos);
  EXPECT_EQ(room.branch("ingest_embeddings").dependencies.front(), "ingest_embeddings_script");
  const std::vector<std::string> ids = room.room_ids();
  // Debug copies form a run of pairs, a log followed by a timer report, computation by
  // computation. The pair of ingest_embeddings is therefore followed directly by the log of
  // compute_relevant_users, and authentication_method still comes last.
  const auto copies = std::find(ids.begin(), ids.end(), "ingest_embeddings_log");
  ASSERT_NE(copies, ids.end());
  EXPECT_EQ(*(copies + 1), "ingest_embeddings_timer_report");
  EXPECT_EQ(*(copies + 2), "compute_relevant_users_log");
  EXPECT_EQ(ids.back(), "authentication_method");
}

TEST(KdMediaSecondGenerationRoom, ConfigurationFileAndRequirements) {
  const Room room(3, {"ENABLE_REMARKETING"});
  // The searched text covers the first three keys with their separators, so it fails on a changed
  // key order as well as on a wrong value. Only enableRemarketing is true, as it is the one
  // feature passed.
  EXPECT_NE(room.branch("config.json")
                .config.find("{\"modelEvaluation\":null,\"enableDebugMode\":false,\"enableRemarketing\":true,"),
            std::string::npos);
  EXPECT_NE(room.branch("lumq_media_dcr_python_env_requirements")
                .config.find("# which does not exist in v4.7.1\nhowso-engine==30.0.8"),
            std::string::npos);
  EXPECT_NE(room.branch("lumq_media_dcr").config.find("ARCHIVE"), std::string::npos);
}

// Returns sizes in a fixed role order that every counts row below must follow. Since sizes alone
// are compared, adding or removing a single grant in the builder means updating each affected row.
std::vector<std::size_t> permission_counts(const Room& room) {
  const media::RolePermissions& lists = room.context.permissions;
  return {lists.advertiser.size(), lists.publisher.size(),    lists.observer.size(),
          lists.agency.size(),     lists.data_partner.size(), lists.model_quality.size()};
}

TEST(KdMediaSecondGenerationRoom, PermissionCountsPerRoleByVersion) {
  struct Case {
    int version;
    Features features;
    std::vector<std::size_t> counts;  // advertiser, publisher, observer, agency, data partner, model quality
  };
  // Rows for the same version show what a feature changes. With a data partner, v2 moves the
  // advertiser from 11 to 8 and the data partner from 7 to 12; v3 makes the same shift, from 13 to
  // 10 and from 9 to 14. In v4 the data partner ends at 12 instead of 14 while the other roles
  // match v3.
  const Case cases[] = {
      // v8 validation: the publisher runs each dataset's environment report; no shared one.
      {2, {}, {11, 25, 7, 8, 7, 2}},
      {2, {"ENABLE_DATA_PARTNER"}, {8, 25, 7, 8, 12, 2}},
      {3, {}, {13, 21, 9, 10, 9, 2}},
      {3, {"ENABLE_DATA_PARTNER"}, {10, 21, 9, 10, 14, 2}},
      {4, {"ENABLE_DATA_PARTNER"}, {10, 21, 9, 10, 12, 2}},
      {5, {}, {13, 21, 9, 10, 9, 2}},
      {7, {"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_MODEL_PERFORMANCE_EVALUATION"}, {28, 33, 15, 25, 10, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(permission_counts(Room(c.version, c.features)), c.counts);
  }
}

}  // namespace
