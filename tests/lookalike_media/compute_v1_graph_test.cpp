// The node graph of the lookalike compute parts from v1 on: the element order and node count by feature set, the debug
// copies, the mounts and image settings, the grants by role, "lm_dcr_config.json", the leaves'
// publishing limit by version and the scripts that differ between compute v1 and v3.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graph_support.hpp"
#include "tessel/feature/package_archive.hpp"
#include "tessel/lookalike_media/compute_graph/room_compiler.hpp"
#include "tessel/lookalike_media/version_table.hpp"

namespace tessel::lookalike_media {
namespace {

using Names = std::vector<std::string>;

struct Room {
  // The casts to the base types assign only the participant and enclave parts, leaving the other
  // fields at their defaults. The window of 3600 seconds and 5 publications are the numbers the
  // rate limiting test expects to find again on the leaves.
  DcrComputeFields compute = [] {
    DcrComputeFields fields;
    static_cast<media::Participants&>(fields) = test_participants();
    static_cast<media::Enclaves&>(fields) = test_enclaves();
    fields.rate_limit_publish_data_window_seconds = 3600;
    fields.rate_limit_publish_data_num_per_window = 5;
    return fields;
  }();
  Names features;

  // Compiles the compute part, wraps it into a whole data room and returns the elements of its
  // initial configuration. The room row is the one of compute v1 even when another version is
  // passed, so differences between two results come from the compute graph alone. Features and
  // compute fields are read at the time of the call, so tests set them first.
  std::vector<ConfigurationElement> compile(const ComputeVersion& version = compute_row(1).graph) const {
    return media::whole_data_room(compile_compute_room(compute, features, version, room_row(compute_row(1).room)))
        .initial_configuration->elements;
  }
};

// The elements before the user permissions.
Names node_ids(const std::vector<ConfigurationElement>& elements) {
  Names ids;
  for (const ConfigurationElement& e : elements) {
    if (e.id.starts_with("permission_")) break;
    ids.push_back(e.id);
  }
  return ids;
}

TEST(LookalikeMediaComputeV1Graph, ElementsInOrder) {
  Names ids;
  for (const std::string& id : node_ids(Room{}.compile())) {
    // Validation elements are left out here. The list below has 47 ids while the next test counts
    // 53 nodes for the same empty feature set, so 6 are filtered.
    if (id.find("validation") == std::string::npos) ids.push_back(id);
  }
  // This is the element order, not the order of execution: ingest_audiences depends on
  // lumq_media_dcr and lm_dcr_config.json, yet both come after it. requested_audience.json sits
  // between the script of get_lookalike_audience and the computation itself.
  const Names expected{"attestation_specification-driver",
                       "attestation_specification-python",
                       "audiences",
                       "matching",
                       "segments",
                       "demographics",
                       "embeddings",
                       "activated_audiences.json",
                       "ingest_demographics_script",
                       "ingest_demographics",
                       "ingest_segments_script",
                       "ingest_segments",
                       "ingest_embeddings_script",
                       "ingest_embeddings",
                       "ingest_audiences_script",
                       "ingest_audiences",
                       "ingest_matching_script",
                       "ingest_matching",
                       "ingest_audiences_report",
                       "lumq_media_dcr",
                       "lm_dcr_config.json",
                       "compute_relevant_users_script.py",
                       "compute_relevant_users",
                       "overlap_basic_script.py",
                       "overlap_basic",
                       "consentless_overlap_insights_script.py",
                       "consentless_overlap_insights",
                       "prepare_training_data_script.py",
                       "prepare_training_data",
                       "score_users_script.py",
                       "score_users",
                       "create_activated_audiences_script.py",
                       "create_activated_audiences",
                       "get_lookalike_audience_script.py",
                       "requested_audience.json",
                       "get_lookalike_audience",
                       "modelled_audience_insights_script.py",
                       "modelled_audience_insights",
                       "modelled_audience_insights_view_script.py",
                       "modelled_audience_insights_view",
                       "view_activated_audiences_script.py",
                       "view_activated_audiences",
                       "view_published_activated_audiences_script.py",
                       "view_published_activated_audiences",
                       "compute_audience_sizes_script.py",
                       "compute_audience_sizes",
                       "authentication_method"};
  EXPECT_EQ(ids, expected);
}

TEST(LookalikeMediaComputeV1Graph, NodeCountsAndDebugCopiesByFeatures) {
  // The 13 computations that get debug copies, in the order in which the copies appear. That order
  // differs from the one of the computations: compute_relevant_users leads here, although the
  // ingest nodes precede it in the room.
  const Names debug_names{"compute_relevant_users",
                          "prepare_training_data",
                          "score_users",
                          "ingest_matching",
                          "ingest_audiences",
                          "ingest_demographics",
                          "ingest_embeddings",
                          "ingest_segments",
                          "overlap_basic",
                          "compute_audience_sizes",
                          "consentless_overlap_insights",
                          "modelled_audience_insights",
                          "create_activated_audiences"};
  struct Case {
    Names features;
    std::size_t nodes;
  };
  const std::string quality = "ENABLE_MODEL_PERFORMANCE_EVALUATION";
  // Evaluation adds 2 nodes to the base of 53. Debug mode adds a log and a timer report per copied
  // computation, so 53 + 26 = 79, or 55 + 28 = 83 when the quality report is copied too. A
  // trailing space, lower case and ENABLE_TIMER_REPORT add nothing, and naming a feature twice
  // counts once.
  const std::vector<Case> cases{
      {{}, 53},        {{"ENABLE_DEBUG_MODE "}, 53},         {{"enable_debug_mode", "ENABLE_TIMER_REPORT"}, 53},
      {{quality}, 55}, {{"ENABLE_DEBUG_MODE"}, 53 + 2 * 13}, {{"ENABLE_DEBUG_MODE", quality, quality}, 55 + 2 * 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.features));
    Room room;
    room.features = c.features;
    const std::vector<ConfigurationElement> elements = room.compile();
    const Names ids = node_ids(elements);
    EXPECT_EQ(ids.size(), c.nodes);
    // Both flags are derived from the expected count: only debug cases exceed 55, and only 55 and
    // 83 include evaluation. A new case or a changed base count has to keep these conditions true.
    const bool debug = c.nodes > 55;
    const bool evaluated = c.nodes == 55 || c.nodes == 55 + 2 * 14;
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "retrieve_model_quality_report"), evaluated ? 1 : 0);
    if (debug) {
      Names copies;
      for (const std::string& name : debug_names) copies.insert(copies.end(), {name + "_log", name + "_timer_report"});
      if (evaluated)
        copies.insert(copies.end(),
                      {"retrieve_model_quality_report_log", "retrieve_model_quality_report_timer_report"});
      // The last node is authentication_method, so the copies are the slice that ends one before
      // the end: 26 ids without evaluation, 28 with it.
      EXPECT_EQ(Names(ids.end() - 1 - copies.size(), ids.end() - 1), copies);
      EXPECT_EQ(branch(elements, "score_users_log").dependencies, Names{"score_users"});
      const Names observer = granted(permissions(elements, "permission_observer_o"));
      // In debug mode the observer's list opens with the copies, each with a run and a read grant,
      // in the same order as the copied nodes.
      EXPECT_EQ(Names(observer.begin(), observer.begin() + 4),
                (Names{"run compute_relevant_users_log", "read compute_relevant_users_log",
                       "run compute_relevant_users_timer_report", "read compute_relevant_users_timer_report"}));
    }
    // Error logs of score_users are included only in debug mode, whereas the audiences report
    // includes its success logs in every case.
    EXPECT_EQ(container(elements, "score_users").include_logs_on_error, debug);
    EXPECT_TRUE(container(elements, "ingest_audiences_report").include_logs_on_success);
  }
}

TEST(LookalikeMediaComputeV1Graph, MountsAndImageSettings) {
  const std::vector<ConfigurationElement> elements = Room{}.compile();
  const std::string archive = "lumq_media_dcr";
  const std::string config = "lm_dcr_config.json";
  // Dependencies run script, inputs, archive, configuration. Audiences are read through their
  // validation node, and the check node comes last, while segments below are read straight from
  // the leaf.
  EXPECT_EQ(branch(elements, "ingest_audiences").dependencies,
            (Names{"ingest_audiences_script", "audiences_validation", archive, config, "audiences_validation_check"}));
  EXPECT_EQ(branch(elements, "ingest_segments").dependencies,
            (Names{"ingest_segments_script", "segments", archive, config}));
  EXPECT_EQ(branch(elements, "ingest_matching").dependencies,
            (Names{"ingest_matching_script", "ingest_audiences", "matching", archive, config}));
  EXPECT_EQ(branch(elements, "prepare_training_data").dependencies,
            (Names{"prepare_training_data_script.py", "ingest_demographics", "ingest_segments", "ingest_embeddings",
                   "compute_relevant_users", "ingest_matching", "overlap_basic", archive, config}));
  EXPECT_EQ(branch(elements, "get_lookalike_audience").dependencies,
            (Names{"get_lookalike_audience_script.py", "activated_audiences.json", "requested_audience.json",
                   "create_activated_audiences", archive, config}));
  // This view depends on the configuration file but not on the package archive, unlike the
  // computations above.
  EXPECT_EQ(branch(elements, "modelled_audience_insights_view").dependencies,
            (Names{"modelled_audience_insights_view_script.py", "modelled_audience_insights",
                   "activated_audiences.json", config}));
  EXPECT_EQ(container(elements, "view_published_activated_audiences").command, (Names{"python3", "/input/view.py"}));
  // Index 3 matches the archive's place in the dependencies of ingest_matching: script,
  // ingest_audiences, matching, archive. The mounted file name has an ending that the node id
  // lacks, so scripts must use this path and not the id.
  EXPECT_EQ(container(elements, "ingest_matching").mounts[3].path, "lumq_media_dcr.tar.gz");
  // 2147483648 bytes are 2 GiB. The minimal computations in the second loop carry neither this
  // memory setting nor the chunk cache ratio.
  for (const char* full : {"ingest_demographics", "ingest_matching", "overlap_basic", "modelled_audience_insights"}) {
    EXPECT_EQ(container(elements, full).minimum_container_memory_size, 2147483648u) << full;
  }
  for (const char* minimal : {"score_users", "get_lookalike_audience", "view_activated_audiences",
                              "compute_audience_sizes", "modelled_audience_insights_view"}) {
    EXPECT_FALSE(container(elements, minimal).minimum_container_memory_size) << minimal;
    EXPECT_FALSE(container(elements, minimal).extra_chunk_cache_size_to_available_memory_ratio) << minimal;
  }
}

TEST(LookalikeMediaComputeV1Graph, GrantsByRole) {
  Room room;
  room.features = {"ENABLE_DEV_COMPUTATIONS", "ENABLE_AUDIT_LOG_RETRIEVAL", "ENABLE_MODEL_PERFORMANCE_EVALUATION"};
  const std::vector<ConfigurationElement> elements = room.compile();
  // The full list shows that the observer may run compute_audience_sizes but has no read grant for
  // it, and gets no dev permission although the feature is on.
  EXPECT_EQ(granted(permissions(elements, "permission_observer_o")),
            (Names{"room", "room", "run consentless_overlap_insights", "read consentless_overlap_insights",
                   "run compute_audience_sizes", "run retrieve_model_quality_report",
                   "read retrieve_model_quality_report", "audit log"}));
  const Names publisher = granted(permissions(elements, "permission_publisher_p"));
  EXPECT_EQ(publisher.size(), 20u);
  // Comparing only the tail fixes the order of the feature-dependent grants: quality report, audit
  // log, then dev. The total of 20 covers the entries before them.
  EXPECT_EQ(Names(publisher.end() - 4, publisher.end()),
            (Names{"run retrieve_model_quality_report", "read retrieve_model_quality_report", "audit log", "dev"}));
  const Names agency = granted(permissions(elements, "permission_agency_g"));
  // The agency holds the grants on the audiences report directly before those that the features
  // add, and its list ends with the audit log.
  EXPECT_EQ(Names(agency.end() - 5, agency.end()),
            (Names{"run ingest_audiences_report", "read ingest_audiences_report", "run retrieve_model_quality_report",
                   "read retrieve_model_quality_report", "audit log"}));
  EXPECT_EQ(granted(permissions(elements, "permission_advertiser_a")).size(), 20u);
}

TEST(LookalikeMediaComputeV1Graph, ConfigurationFile) {
  Room room;
  EXPECT_EQ(content(room.compile(), "lm_dcr_config.json"), R"({"modelEvaluation":null,"enableDebugMode":false})");
  room.compute.enable_debug_mode = true;
  // An evaluation that is present but empty is written as an object with two empty lists. Left
  // unset, as in the first check, it is written as null.
  room.compute.model_evaluation = feature::ModelEvaluationConfig{};
  room.features = {"ENABLE_DEBUG_MODE"};
  EXPECT_EQ(content(room.compile(), "lm_dcr_config.json"),
            R"({"modelEvaluation":{"preScopeMerge":[],"postScopeMerge":[]},"enableDebugMode":true})");
}

TEST(LookalikeMediaComputeV1Graph, PublishingLimitAndScriptsByVersion) {
  Room room;
  room.features = {"ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET"};
  const Names leaves{"audiences", "matching", "segments", "demographics", "embeddings", "activated_audiences.json"};
  struct Case {
    // Held by reference because a check below recognises v3 by its address; a copy in this struct
    // would never compare equal and would turn the noise expectation off.
    const ComputeVersion& version;
    bool activated_limited;
  };
  const std::vector<Case> cases{
      {compute_row(1).graph, true}, {compute_row(2).graph, false}, {compute_row(3).graph, false}};
  // The v1 result is the baseline: each version must have the same node ids, and the same
  // score_users script.
  const std::vector<ConfigurationElement> v1 = room.compile(compute_row(1).graph);
  for (const Case& c : cases) {
    const std::vector<ConfigurationElement> elements = room.compile(c.version);
    EXPECT_EQ(node_ids(elements), node_ids(v1));
    for (const ConfigurationElement& e : elements) {
      const auto* compute = std::get_if<ComputeNode>(&e.element);
      if (!compute) continue;
      // Only leaves may carry a limit, so any other compute node is expected to have none. v1
      // limits all six leaves; v2 and v3 leave activated_audiences.json unlimited and limit the
      // other five.
      const bool leaf = std::find(leaves.begin(), leaves.end(), e.id) != leaves.end();
      const bool limited = leaf && (e.id != "activated_audiences.json" || c.activated_limited);
      EXPECT_EQ(compute->rate_limiting.has_value(), limited) << e.id;
      if (limited) {
        EXPECT_EQ(std::get<messages::WindowRateLimitingConfig>(compute->rate_limiting->method),
                  (messages::WindowRateLimitingConfig{3600, 5}));
      }
    }
    // The two insight scripts contain exactly one of the two texts: v3 adds noise, while v1 and v2
    // round the counts.
    const bool noisy = &c.version == &compute_row(3).graph;
    for (const char* insights : {"consentless_overlap_insights_script.py", "modelled_audience_insights_script.py"}) {
      const std::string script = content(elements, insights);
      EXPECT_EQ(script.find("add_noise=True") != std::string::npos, noisy) << insights;
      EXPECT_EQ(script.find("round_counts_to=ROUND_COUNTS_TO") != std::string::npos, !noisy) << insights;
    }
    EXPECT_EQ(content(elements, "score_users_script.py"), content(v1, "score_users_script.py"));
  }
  // This room has the same window and publication numbers but not the feature, so the numbers
  // alone must not put a limit on a node.
  for (const ConfigurationElement& e : Room{}.compile()) {
    if (const auto* compute = std::get_if<ComputeNode>(&e.element)) {
      EXPECT_FALSE(compute->rate_limiting) << e.id;
    }
  }
}

TEST(LookalikeMediaComputeV1Graph, EachVersionCarriesItsEditionsArchive) {
  const Room room;
  const std::string v1 = content(room.compile(compute_row(1).graph), "lumq_media_dcr");
  EXPECT_EQ(v1, feature::package_archive("lookalike_media_v3_compute_v1"));
  // v2 shares the archive of v1, so it is compared with that content and not with an edition of
  // its own.
  EXPECT_EQ(content(room.compile(compute_row(2).graph), "lumq_media_dcr"), v1);
  const std::string v3 = content(room.compile(compute_row(3).graph), "lumq_media_dcr");
  EXPECT_EQ(v3, feature::package_archive("lookalike_media_v3_compute_v3"));
  // Guards against both edition names resolving to the same bytes, which the equality checks above
  // would accept.
  EXPECT_NE(v3, v1);
}

}  // namespace
}  // namespace tessel::lookalike_media
