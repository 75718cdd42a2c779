#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessel/media/compute_fields.hpp"
#include "tessel/media/room_context.hpp"
#include "tessel/media/room_frame.hpp"
#include "tessel/media/room_graph.hpp"
#include "tessel/media_insights/room/room_conditions.hpp"
#include "tessel/media_insights/room/room_version.hpp"

namespace tessel::media_insights {

// The computations of a media insights room after the ingestion, declared once for every
// version: the conditions read the room's features and the columns of the version's row.
using GraphNode = media::GraphNodeOn<GraphFacts>;

// In the room's order.
const std::vector<GraphNode>& computations();

// Appends every element of the room but the user permissions, in the room's order, and fills
// the four role permission lists. Throws CompileError for an attestation specification that
// does not decode.
void build_nodes(media::RoomContext& context, const RoomVersion& version);

// The room of `compute` with `features`: the room frame over the nodes and grants of `version`;
// `data_partner_emails` are those of the compute versions that have data partners. After the
// four roles' user permissions come the data partners' (with "ENABLE_DATA_PARTNER" in a
// version that has them; CompileError "Data partner emails not provided" when absent) and the
// model-quality participant's, when the version has one and the room granted it anything.
media::MediaRoom compile_room(const media::ComputeFields& compute,
                              const std::optional<std::vector<std::string>>& data_partner_emails,
                              const std::vector<std::string>& features, const RoomVersion& version);

}  // namespace tessel::media_insights
