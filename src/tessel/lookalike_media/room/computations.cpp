/*
 * Describes as data the computations a lookalike room runs after ingestion: each entry names its
 * node, its script and the nodes it reads. The set of computations is the same for each version;
 * what varies is the mount name of the package and the inputs that carry a condition on the
 * version. compile_nodes hands the list to the graph builder together with that same version, so
 * the conditions and the list are read from one row.
 */
#include "tessel/lookalike_media/room/room_nodes.hpp"

namespace tessel::lookalike_media {

// Shared with the grant table, where it is the condition on running "ingest_audiences_report".
// compile_nodes tests the same switch directly when it creates the ingestion nodes, so all three
// places have to change together or an input or grant would name a node the room does not have.
bool separate_audiences_ingestion(const RoomVersion& version) {
  return version.switches.has(RoomSwitch::SeparateAudiencesIngestion);
}

namespace {

using Input = media::NodeInputOn<RoomVersion>;

// With the switch SeparateAudiencesIngestion the steps that read the matching ids read the
// audiences and the matching ids ingested apart in place of "ingest_matching_info".
bool together(const RoomVersion& version) { return !separate_audiences_ingestion(version); }

// The three conditions are complementary: with the switch off this input alone holds, with it on
// the two below do. overlap_basic therefore lists five inputs but reads three with the switch off
// (this one, compute_relevant_users and the package) and four with it on.
const Input matching_info{.source = "ingest_matching_info", .condition = together};
// score_users does not list this input, so with the switch on it mounts the matching ids but not
// the audiences.
const Input audiences_apart{.source = "ingest_audiences", .condition = separate_audiences_ingestion};
const Input matching_apart{.source = "ingest_matching", .condition = separate_audiences_ingestion};

}  // namespace

// Inputs refer to nodes by name. A name has to be a leaf or ingestion container from
// compile_nodes, a computation higher up in this list, or the entry's own parameter, as
// "requested_audience.json" is. For example, create_activated_audiences reads score_users, which
// reads overlap_basic, which reads compute_relevant_users.
std::vector<RoomNode> room_computations(const RoomVersion& version) {
  // The node name is fixed while the mount is the version's own. The three view entries leave this
  // input out.
  const Input archive{"lumq_media_dcr", version.archive_mount};
  return {
      {.name = "compute_relevant_users",
       .script = "compute_relevant_users_script",
       .inputs = {{"ingest_embeddings"}, {"ingest_segments"}, archive}},
      {.name = "overlap_basic",
       .script = "overlap_basic_script",
       .inputs = {matching_info, matching_apart, audiences_apart, {"compute_relevant_users"}, archive}},
      {.name = "consentless_overlap_insights",
       .script = "consentless_overlap_insights_script",
       .inputs = {{"compute_relevant_users"},
                  matching_info,
                  audiences_apart,
                  matching_apart,
                  {"ingest_demographics"},
                  {"ingest_segments"},
                  archive}},
      {.name = "score_users",
       .script = "score_users_script",
       .inputs = {{"ingest_demographics"},
                  {"ingest_segments"},
                  {"ingest_embeddings"},
                  {"compute_relevant_users"},
                  matching_info,
                  matching_apart,
                  {"overlap_basic"},
                  archive},
       .no_resource_settings = true},
      {.name = "create_activated_audiences",
       .script = "create_activated_audiences_script",
       .inputs = {{"activated_audiences.json"}, {"score_users"}, archive},
       .no_resource_settings = true},
      {.name = "get_lookalike_audience",
       .script = "get_lookalike_audience_script",
       .inputs = {{"activated_audiences.json"}, {"requested_audience.json"}, {"create_activated_audiences"}, archive},
       .no_resource_settings = true,
       .parameter = "requested_audience.json"},
      {.name = "modelled_audience_insights",
       .script = "modelled_audience_insights_script",
       .inputs = {{"create_activated_audiences"},
                  {"ingest_segments"},
                  {"ingest_demographics"},
                  {"compute_relevant_users"},
                  archive}},
      {.name = "modelled_audience_insights_view",
       .script = "modelled_audience_insights_view_script",
       .inputs = {{"modelled_audience_insights"}, {"activated_audiences.json"}},
       .no_resource_settings = true},
      {.name = "view_activated_audiences",
       .script = "view_activated_audiences_script",
       .inputs = {{"activated_audiences.json"}},
       .no_resource_settings = true},
      {.name = "view_published_activated_audiences",
       .script = "view_published_activated_audiences_script",
       .inputs = {{"activated_audiences.json"}},
       .file_name = "view.py",
       .no_resource_settings = true},
      {.name = "compute_audience_sizes",
       .script = "compute_audience_sizes_script",
       .inputs = {{"score_users"}, archive},
       .no_resource_settings = true},
  };
}

}  // namespace tessel::lookalike_media
