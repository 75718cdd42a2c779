#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tessel/feature/format_type.hpp"
#include "tessel/lookalike_media/documents/compute_record.hpp"
#include "tessel/lookalike_media/room/documents.hpp"
#include "tessel/lookalike_media/room/room_version.hpp"
#include "tessel/media/participants.hpp"
#include "tessel/media/room_context.hpp"
#include "tessel/media/room_frame.hpp"
#include "tessel/media/room_grants.hpp"
#include "tessel/media/room_graph.hpp"
#include "tessel/messages/compute_node.hpp"

// The room of a whole-room lookalike media DCR (v0 to v2) or of a compute part of the wrapper
// form built on a room's graph (compute v0): what its node graph takes from the document, the
// computations, the grants that follow the fixed ones, the node graph and the compile.
namespace tessel::lookalike_media {

// What the node graph takes from the document and, for a compute part, from the DCR's features.
struct RoomSettings {
  const media::Enclaves& enclaves;
  feature::FormatType matching_id_format = feature::FormatType::String;
  std::optional<feature::HashingAlgorithm> hash_matching_id_with{};
  bool enable_audit_log_retrieval = false;
  bool enable_dev_computations = false;
  // The limit on publishing to each dataset leaf; none leaves the leaves unlimited.
  std::optional<messages::WindowRateLimitingConfig> dataset_rate_limit{};
  // Whether the leaf "activated_audiences.json" takes that limit too.
  bool rate_limited_activated_audiences = true;
};

// The computations after the ingestion, in the room's order; the conditions read the version's
// row. The package scripts are `name` + "_script" in the version's folder, the views, which
// read JSON files alone, those of v0.
using RoomNode = media::GraphNodeOn<RoomVersion>;

// The switch SeparateAudiencesIngestion: "ingest_audiences", then "ingest_matching" over its
// output, in place of "ingest_matching_info".
bool separate_audiences_ingestion(const RoomVersion& version);

// The list of `version`, whose containers mount the package under the version's archive name.
std::vector<RoomNode> room_computations(const RoomVersion& version);

using SettingsGrantRow = media::GrantRowOn<RoomSettings>;

// What the room grants after room_grant_table: the audit log and development computations, as
// its settings say.
std::span<const SettingsGrantRow> settings_grant_table();

// The node graph: the attestation specifications, the dataset leaves with the audiences'
// validation, the static files, the ingestion and analysis containers and the authentication
// method, appended to the context's elements in that order, and the role permission lists. The
// containers keep no logs: the context's features are none (a compute part's features stand in
// the settings). Throws CompileError when an attestation specification does not decode or the
// validation generator fails.
void compile_nodes(media::RoomContext& context, const RoomSettings& room, const RoomVersion& version);

// The room: the node graph, the participants' role checks and their user permissions. Throws
// CompileError for an undecodable enclave specification, a failed validation, a package
// edition missing from the build, a main advertiser or publisher missing from its list, or an
// address with two roles, in that order.
media::MediaRoom compile_room(const media::Participants& participants, const RoomSettings& settings,
                              const RoomVersion& version);

// A whole-room DCR (v0 to v2): its switches are the document's, its leaves unlimited.
media::MediaRoom compile_room(const DataRoomFields& room, const RoomVersion& version);

// A compute part on the graph of whole-room version `room` (compute v0): the DCR's `features`
// stand for the room's switches; the leaf "activated_audiences.json" takes the publishing limit
// of the dataset leaves when `rate_limited_activated_audiences`. Throws CompileError as
// compile_room does.
media::MediaRoom compile_compute_on_room(const DcrComputeFields& compute, const std::vector<std::string>& features,
                                         const RoomVersion& room, bool rate_limited_activated_audiences);

}  // namespace tessel::lookalike_media
