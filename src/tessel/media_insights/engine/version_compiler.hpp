#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessel/media_insights/engine/compile_compute.hpp"
#include "tessel/media_insights/room/room_nodes.hpp"
#include "tessel/media_insights/room/room_version.hpp"

// The compile entry of every compute version: the room of its row of versions.def, with the
// compute's data partners from the first version that has them. The build compiles each row's
// entry in a unit of its own (per_version/compiler.cpp.in).
namespace tessel::media_insights {

template <int V>
media::MediaRoom compile_compute(const ComputeRecord<V>& compute, std::vector<std::string> features,
                                 feature::ConsumerRequirements) {
  if constexpr (has<V>(Switch::DataPartners)) {
    return compile_room(compute, compute.data_partner_emails, features, own_row<V>());
  } else {
    return compile_room(compute, std::nullopt, features, own_row<V>());
  }
}

}  // namespace tessel::media_insights
