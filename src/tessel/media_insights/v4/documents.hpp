#pragma once

#include "tessel/media_insights/data_room/compute.hpp"
#include "tessel/media_insights/data_room/creation_input.hpp"

// The documents of media insights compute version v4.
namespace tessel::media_insights {

using MediaInsightsComputeV4 = MediaInsightsComputeRecord<4>;
using CreateMediaInsightsV4 = CreateMediaInsightsInput<4>;

}  // namespace tessel::media_insights
