#pragma once

#include "tessel/media_insights/data_room/compute.hpp"
#include "tessel/media_insights/data_room/creation_input.hpp"

// The documents of media insights compute version v5.
namespace tessel::media_insights {

using MediaInsightsComputeV5 = MediaInsightsComputeRecord<5>;
using CreateMediaInsightsV5 = CreateMediaInsightsInput<5>;

}  // namespace tessel::media_insights
