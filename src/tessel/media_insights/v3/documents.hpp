#pragma once

#include "tessel/media_insights/data_room/compute.hpp"
#include "tessel/media_insights/data_room/creation_input.hpp"

// The documents of media insights compute version v3.
namespace tessel::media_insights {

using MediaInsightsComputeV3 = MediaInsightsComputeRecord<3>;
using CreateMediaInsightsV3 = CreateMediaInsightsInput<3>;

}  // namespace tessel::media_insights
