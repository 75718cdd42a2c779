#pragma once

#include <span>
#include <string>
#include <vector>

#include "tessel/lookalike_media/compute_graph/compute_version.hpp"
#include "tessel/lookalike_media/documents/compute_record.hpp"
#include "tessel/lookalike_media/room/room_version.hpp"
#include "tessel/media/room_frame.hpp"
#include "tessel/media/room_grants.hpp"
#include "tessel/media/room_graph.hpp"

// The room of a lookalike compute part from v1 on: the node graph in a fixed order, the
// configuration file "lm_dcr_config.json", the role grants and the user permissions.
namespace tessel::lookalike_media {

// The computations after the ingestion, in the room's order; the conditions read the DCR's
// features. Each script is `name` + "_script" in the version's script folders.
const std::vector<media::GraphNode>& compute_computations();

// What a compute room grants after the grants of every lookalike room (room_grant_table):
// the model-quality report, the audit log and development computations, as the features say.
std::span<const media::FeatureGrantRow> compute_grant_table();

// The content of "lm_dcr_config.json": {"modelEvaluation":...,"enableDebugMode":...}, compact.
std::string compute_config(const DcrComputeFields& compute);

// Throws CompileError for an undecodable enclave specification, a failed validation, a
// package edition missing from the build, a main advertiser or publisher missing from its
// list, or an address with two roles, in that order.
// The fixed grants are those of the whole-room version `room`.
media::MediaRoom compile_compute_room(const DcrComputeFields& compute, const std::vector<std::string>& features,
                                      const ComputeVersion& version, const RoomVersion& room);

}  // namespace tessel::lookalike_media
