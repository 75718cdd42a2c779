#include "tessel/lookalike_media/room/computations.hpp"

namespace tessel::lookalike_media {
namespace {

using Input = media::NodeInputOn<LookalikeMediaRoomVersion>;

// From v2 the steps that read the matching ids read the audiences and the matching ids
// ingested apart in place of "ingest_matching_info".
bool apart(const LookalikeMediaRoomVersion& version) {
  return version.switches.has(RoomSwitch::SeparateAudiencesIngestion);
}
bool together(const LookalikeMediaRoomVersion& version) { return !apart(version); }

const Input matching_info{"ingest_matching_info", {}, together};
const Input audiences_apart{"ingest_audiences", {}, apart};
const Input matching_apart{"ingest_matching", {}, apart};

}  // namespace

std::vector<LookalikeMediaRoomNode> lookalike_media_room_computations(const LookalikeMediaRoomVersion& version) {
  const Input archive{"lumq_media_dcr", version.archive_mount};
  return {
      {"compute_relevant_users",
       "compute_relevant_users_script",
       {{"ingest_embeddings"}, {"ingest_segments"}, archive}},
      {"overlap_basic",
       "overlap_basic_script",
       {matching_info, matching_apart, audiences_apart, {"compute_relevant_users"}, archive}},
      {"consentless_overlap_insights",
       "consentless_overlap_insights_script",
       {{"compute_relevant_users"},
        matching_info,
        audiences_apart,
        matching_apart,
        {"ingest_demographics"},
        {"ingest_segments"},
        archive}},
      {"score_users",
       "score_users_script",
       {{"ingest_demographics"},
        {"ingest_segments"},
        {"ingest_embeddings"},
        {"compute_relevant_users"},
        matching_info,
        matching_apart,
        {"overlap_basic"},
        archive},
       nullptr,
       "run.py",
       true},
      {"create_activated_audiences",
       "create_activated_audiences_script",
       {{"activated_audiences.json"}, {"score_users"}, archive},
       nullptr,
       "run.py",
       true},
      {"get_lookalike_audience",
       "get_lookalike_audience_script",
       {{"activated_audiences.json"}, {"requested_audience.json"}, {"create_activated_audiences"}, archive},
       nullptr,
       "run.py",
       true,
       {},
       "requested_audience.json"},
      {"modelled_audience_insights",
       "modelled_audience_insights_script",
       {{"create_activated_audiences"},
        {"ingest_segments"},
        {"ingest_demographics"},
        {"compute_relevant_users"},
        archive}},
      {"modelled_audience_insights_view",
       "modelled_audience_insights_view_script",
       {{"modelled_audience_insights"}, {"activated_audiences.json"}},
       nullptr,
       "run.py",
       true},
      {"view_activated_audiences",
       "view_activated_audiences_script",
       {{"activated_audiences.json"}},
       nullptr,
       "run.py",
       true},
      {"view_published_activated_audiences",
       "view_published_activated_audiences_script",
       {{"activated_audiences.json"}},
       nullptr,
       "view.py",
       true},
      {"compute_audience_sizes", "compute_audience_sizes_script", {{"score_users"}, archive}, nullptr, "run.py", true},
  };
}

}  // namespace tessel::lookalike_media
