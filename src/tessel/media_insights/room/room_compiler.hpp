#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessel/media/compute_fields.hpp"
#include "tessel/media/room_frame.hpp"
#include "tessel/media_insights/room/room_version.hpp"

// The media insights room compile: the room frame over the nodes and grants of a version.
namespace tessel::media_insights {

// The room of `compute` with `features`, built as `version` says; `data_partner_emails` are
// those of the compute versions that have data partners. After the four roles' user
// permissions come the data partners' (with "ENABLE_DATA_PARTNER" in a version that has them;
// CompileError "Data partner emails not provided" when absent) and the model-quality
// participant's, when the version has one and the room granted it anything.
media::MediaRoom compile_media_insights_room(const media::ComputeFields& compute,
                                             const std::optional<std::vector<std::string>>& data_partner_emails,
                                             const std::vector<std::string>& features,
                                             const MediaInsightsRoomVersion& version);

}  // namespace tessel::media_insights
