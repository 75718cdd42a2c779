#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessel::feature {

// Whether the feature list of a definition turns `feature` on: some entry equals it byte
// for byte. Order and repeats do not matter; names nobody tests are carried and ignored.
bool has_feature(const std::vector<std::string>& features, std::string_view feature);

}  // namespace tessel::feature
