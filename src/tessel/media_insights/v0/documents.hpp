#pragma once

#include "tessel/media_insights/data_room/compute.hpp"
#include "tessel/media_insights/data_room/creation_input.hpp"

// The documents of media insights compute version v0.
namespace tessel::media_insights {

using MediaInsightsComputeV0 = MediaInsightsComputeRecord<0>;
using CreateMediaInsightsV0 = CreateMediaInsightsInput<0>;

}  // namespace tessel::media_insights
