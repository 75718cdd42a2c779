#pragma once

#include "tessel/media_insights/data_room/compute.hpp"
#include "tessel/media_insights/data_room/creation_input.hpp"

// The documents of media insights compute version v1.
namespace tessel::media_insights {

using MediaInsightsComputeV1 = MediaInsightsComputeRecord<1>;
using CreateMediaInsightsV1 = CreateMediaInsightsInput<1>;

}  // namespace tessel::media_insights
