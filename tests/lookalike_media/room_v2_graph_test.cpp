// The node graph of lookalike media room v2 (and so of compute v0) with build 0.3.0 of the
// package: the element order, the separate ingestion of audiences and matching ids with its report copy, the
// mounts that change from v1, the grants by role and the publishing limit of the leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graph_support.hpp"
#include "tessel/error.hpp"
#include "tessel/lookalike_media/room/room_nodes.hpp"
#include "tessel/lookalike_media/version_table.hpp"

namespace tessel::lookalike_media {
namespace {

// Room v2 asking for an edition that no build packs.
constexpr RoomVersion unpacked = [] {
  // Copies row 2 and changes nothing but the edition, so a failure with this version comes from
  // the edition and not from another difference between rows. The lambda runs at compile time,
  // which requires `room_row` to be usable in constant expressions.
  RoomVersion version = room_row(2);
  version.package_edition = "lookalike_media_unpacked";
  return version;
}();

// The tests loop over the elements of a named room, never of `RoomV2{}.compile()`: GCC 16 fails (an
// internal compiler error) on the lifetime extension that C++23 gives a temporary in a range-for's
// range when the temporary's member initialisers name other members, as `settings` names `enclaves`.
struct RoomV2 {
  // The order of these members matters, because `settings` is initialised from `enclaves`. The
  // last test changes `enclaves` and expects `compile_room` to see it through `settings`, so
  // `settings` refers to this member and holds no copy. A copied `RoomV2` would therefore still
  // use the enclaves of the object it was copied from.
  media::Participants participants = test_participants();
  media::Enclaves enclaves = test_enclaves();
  RoomSettings settings{.enclaves = enclaves};

  // Returns the elements by value, so they outlive both the compiled room and this object. The
  // helpers `branch`, `node` and `permissions` return references into that vector, so a caller
  // must keep it in a variable while using them.
  std::vector<ConfigurationElement> compile() const {
    return media::whole_data_room(compile_room(participants, settings, room_row(2))).initial_configuration->elements;
  }
};

TEST(LookalikeMediaV2Graph, ElementsInOrderWithTheAudiencesIngestedApart) {
  const RoomV2 room;
  std::vector<std::string> ids;
  // Skips each id that contains "validation" anywhere, so such nodes are not covered by the order
  // below. The ingestion test names two of them as dependencies.
  for (const ConfigurationElement& e : room.compile()) {
    // The validation generator's own nodes stand right after the audiences leaf.
    if (e.id.find("validation") != std::string::npos) continue;
    ids.push_back(e.id);
  }
  // The whole list is compared, so an added, missing or moved element fails. A script stands
  // before the node that runs it, and the leaves before the steps that read them.
  // `ingest_audiences` precedes `ingest_matching`, which depends on it, and the grants come last,
  // after the authentication method they follow in the list.
  const std::vector<std::string> expected{"attestation_specification-driver",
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
                                          "media_data_room_config.json",
                                          "compute_relevant_users_script.py",
                                          "compute_relevant_users",
                                          "overlap_basic_script.py",
                                          "overlap_basic",
                                          "consentless_overlap_insights_script.py",
                                          "consentless_overlap_insights",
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
                                          "authentication_method",
                                          "permission_advertiser_a",
                                          "permission_publisher_p",
                                          "permission_observer_o",
                                          "permission_agency_g"};
  EXPECT_EQ(ids, expected);
}

TEST(LookalikeMediaV2Graph, IngestionReportAndTheStepsThatReadTheMatchingIds) {
  // The temporary room may end here because the elements are a vector of their own. The references
  // taken from it below stay valid for as long as this variable lives.
  const std::vector<ConfigurationElement> elements = RoomV2{}.compile();
  using Names = std::vector<std::string>;
  // The id of the archive node has no version in it. The version shows only in the path under
  // which a container mounts the archive, as checked for `ingest_matching` below.
  const std::string archive = "lumq_media_dcr";
  // The raw `audiences` leaf is not a dependency: the step reads the validated data and also waits
  // for the validation check. Dependencies are compared as ordered lists, here and below.
  EXPECT_EQ(branch(elements, "ingest_audiences").dependencies,
            (Names{"ingest_audiences_script", "audiences_validation", archive, "audiences_validation_check"}));
  // The script still finds its input under the path `audiences`, although no dependency in the
  // list above has that id.
  EXPECT_EQ(container(elements, "ingest_audiences").mounts[1].path, "audiences");
  // Matching ids are ingested after the audiences and, unlike them, straight from their leaf.
  EXPECT_EQ(branch(elements, "ingest_matching").dependencies,
            (Names{"ingest_matching_script", "ingest_audiences", "matching", archive}));
  EXPECT_EQ(container(elements, "ingest_matching").mounts.back().path, "lumq_media_dcr-0.3.0.tar.gz");
  // With the two ingestions apart, this step needs the output of both. A step that reads just one
  // kind of data names just that one: `score_users` below has `ingest_matching` but not
  // `ingest_audiences`.
  EXPECT_EQ(
      branch(elements, "overlap_basic").dependencies,
      (Names{"overlap_basic_script.py", "ingest_matching", "ingest_audiences", "compute_relevant_users", archive}));
  EXPECT_EQ(branch(elements, "consentless_overlap_insights").dependencies,
            (Names{"consentless_overlap_insights_script.py", "compute_relevant_users", "ingest_audiences",
                   "ingest_matching", "ingest_demographics", "ingest_segments", archive}));
  EXPECT_EQ(branch(elements, "score_users").dependencies,
            (Names{"score_users_script.py", "ingest_demographics", "ingest_segments", "ingest_embeddings",
                   "compute_relevant_users", "ingest_matching", "overlap_basic", archive}));

  // The report node copies one file with `cp` and runs no Python script, so it needs neither a
  // script node nor the archive. Its single mount and single dependency follow from that. This
  // lets a role be granted the report without a grant on the full output of `ingest_audiences`.
  const messages::ContainerConfiguration report = container(elements, "ingest_audiences_report");
  EXPECT_EQ(report.command, (Names{"cp", "/input/upstream/report.json", "/output/report.json"}));
  EXPECT_EQ(report.mounts.size(), 1u);
  EXPECT_TRUE(report.include_logs_on_error && report.include_logs_on_success);
  // Both are optional values, and the expression is true if either one is set, so this demands
  // that both are absent.
  EXPECT_FALSE(report.minimum_container_memory_size || report.extra_chunk_cache_size_to_available_memory_ratio);
  EXPECT_EQ(branch(elements, "ingest_audiences_report").dependencies, Names{"ingest_audiences"});
  // Although it runs no Python, the node is a container and uses the attestation of the Python
  // enclave.
  EXPECT_EQ(branch(elements, "ingest_audiences_report").attestation_specification_id,
            "attestation_specification-python");
}

TEST(LookalikeMediaV2Graph, GrantsByRoleWithTheOptionalOnesLast) {
  RoomV2 room;
  // Both switches must be set before `compile`, since the grants are fixed in the compiled
  // elements. The audit log then reaches the observer, the advertiser and the publisher, while
  // `dev` is checked as the publisher's last grant and is absent from the observer's full list.
  room.settings.enable_audit_log_retrieval = true;
  room.settings.enable_dev_computations = true;
  const std::vector<ConfigurationElement> elements = room.compile();
  using Names = std::vector<std::string>;
  // `granted` writes "room" for each permission kind it has no other text for, so the two equal
  // entries need not be the same permission. The observer may run `compute_audience_sizes` but has
  // no grant to read its result.
  EXPECT_EQ(granted(permissions(elements, "permission_observer_o")),
            (Names{"room", "room", "run consentless_overlap_insights", "read consentless_overlap_insights",
                   "run compute_audience_sizes", "audit log"}));
  const Names advertiser = granted(permissions(elements, "permission_advertiser_a"));
  // Only the tail is compared: the report grants come after the role's other grants and before the
  // audit log. The subtraction needs a list of at least three entries.
  EXPECT_EQ(Names(advertiser.end() - 3, advertiser.end()),
            (Names{"run ingest_audiences_report", "read ingest_audiences_report", "audit log"}));
  EXPECT_NE(std::find(advertiser.begin(), advertiser.end(), "leaf activated_audiences.json"), advertiser.end());
  // The agency shares with the advertiser the right to write the activated audiences and to read
  // the ingestion report. The searches say nothing about where in the list these grants stand.
  const Names agency = granted(permissions(elements, "permission_agency_g"));
  EXPECT_NE(std::find(agency.begin(), agency.end(), "leaf activated_audiences.json"), agency.end());
  EXPECT_NE(std::find(agency.begin(), agency.end(), "read ingest_audiences_report"), agency.end());
  const Names publisher = granted(permissions(elements, "permission_publisher_p"));
  // The count includes the two optional grants checked on the next line, so it holds only with
  // both switches on. It catches an extra or lost grant in the part of the list that is not
  // spelled out.
  EXPECT_EQ(publisher.size(), 18u);
  EXPECT_EQ(Names(publisher.end() - 2, publisher.end()), (Names{"audit log", "dev"}));
  EXPECT_EQ(std::find(publisher.begin(), publisher.end(), "read compute_audience_sizes"), publisher.end());
}

TEST(LookalikeMediaV2Graph, APublishingLimitOnTheSixDatasetLeavesAlone) {
  RoomV2 room;
  room.settings.dataset_rate_limit =
      messages::WindowRateLimitingConfig{.time_window_seconds = 3600, .num_max_executions = 5};
  // These are the leaves that take uploaded data. That all six exist in the room is checked by the
  // element order test; this loop only judges the elements it meets.
  const std::vector<std::string> limited{"audiences",    "matching",   "segments",
                                         "demographics", "embeddings", "activated_audiences.json"};
  for (const ConfigurationElement& e : room.compile()) {
    // Attestation specifications, the authentication method and the grants are not compute nodes
    // and have no rate limit to check.
    const auto* compute = std::get_if<ComputeNode>(&e.element);
    if (!compute) continue;
    const bool leaf = std::find(limited.begin(), limited.end(), e.id) != limited.end();
    // Checks both directions at once: a listed leaf without a limit fails, and so does any other
    // node with one. For `ingest_audiences`, `leaf` is false, so its limit must be empty.
    EXPECT_EQ(compute->rate_limiting.has_value(), leaf) << e.id;
    if (leaf) {
      EXPECT_EQ(std::get<messages::WindowRateLimitingConfig>(compute->rate_limiting->method),
                (messages::WindowRateLimitingConfig{3600, 5}));
    }
  }
  // Without a dataset limit in the settings, no node may have one, the six leaves included.
  const RoomV2 unlimited;
  for (const ConfigurationElement& e : unlimited.compile()) {
    if (const auto* compute = std::get_if<ComputeNode>(&e.element)) {
      EXPECT_FALSE(compute->rate_limiting) << e.id;
    }
  }
}

TEST(LookalikeMediaV2Graph, TheGraphFailsBeforeTheRolesAndTheArchiveAfterTheEnclaves) {
  RoomV2 room;
  // The advertiser list is emptied and the edition is absent too, so the message tells which of
  // the two is looked at first. The edition is reported, which places the graph before the roles.
  room.participants.advertiser_emails = {};
  try {
    compile_room(room.participants, room.settings, unpacked);
    // `FAIL` returns from the test, so the second half runs only after the first error was seen.
    FAIL() << "compiled without the package edition";
  } catch (const CompileError& error) {
    EXPECT_STREQ(error.what(), "The package edition `lookalike_media_unpacked` is not in this build");
  }
  // "!" is not valid base64. The missing edition and the empty advertiser list are still in place,
  // yet the error is now about the enclave: the specifications are decoded before the archive is
  // looked up. The change is made on `enclaves` and reaches the call through `settings`.
  room.enclaves.python_enclave_specification.attestation_proto_base64 = "!";
  try {
    compile_room(room.participants, room.settings, unpacked);
    FAIL() << "compiled with a bad enclave specification";
  } catch (const CompileError& error) {
    // Only the beginning is compared, because the rest of the message is the detail of the
    // decoding error.
    EXPECT_TRUE(std::string(error.what()).starts_with("Failed to decode attestation specification: ")) << error.what();
  }
}

}  // namespace
}  // namespace tessel::lookalike_media
