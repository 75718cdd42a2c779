#pragma once

#include "tessel/media_insights/data_room/compute.hpp"
#include "tessel/media_insights/data_room/creation_input.hpp"

// The documents of media insights compute version v2.
namespace tessel::media_insights {

using MediaInsightsComputeV2 = MediaInsightsComputeRecord<2>;
using CreateMediaInsightsV2 = CreateMediaInsightsInput<2>;

}  // namespace tessel::media_insights
