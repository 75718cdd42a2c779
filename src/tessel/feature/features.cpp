/*
 * Looks a feature up by linear scan; an empty list turns nothing on.
 */
#include "tessel/feature/features.hpp"

#include <algorithm>

namespace tessel::feature {

bool has_feature(const std::vector<std::string>& features, std::string_view feature) {
  return std::find(features.begin(), features.end(), feature) != features.end();
}

}  // namespace tessel::feature
