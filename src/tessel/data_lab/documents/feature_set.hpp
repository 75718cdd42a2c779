#pragma once

#include <functional>
#include <set>
#include <string>

namespace tessel::data_lab {

// The data lab's feature names, tested only for membership (exact, case-sensitive).
using FeatureSet = std::set<std::string, std::less<>>;

}  // namespace tessel::data_lab
