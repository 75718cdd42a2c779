#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tessel/data_lab/room/statistics_config.hpp"
#include "tessel/feature/data_lab_node.hpp"
#include "tessel/feature/requirement_flag.hpp"
#include "tessel/validation/validation_config.hpp"

// The datasets a data lab room holds, as every room compiler prepares them.
namespace tessel::data_lab {

// A present dataset: its node (whose name is its leaf's), its validation rules and whether
// its validation drops invalid rows.
struct RoomDataset {
  feature::DataLabNode node;
  std::string name;
  validation::ValidationConfigV0 rules;
  bool drop_invalid_rows = false;
};

// Whether the data lab provides the dataset of `flag` (in its optional or its required list).
bool provides_dataset(const feature::Requirements& provides, std::string_view flag);

// `name` followed by `suffix`.
std::string with_suffix(std::string_view name, std::string_view suffix);

// Where the statistics container finds each present dataset: "/input/" + its name +
// `file_in_folder`; an absent dataset has no path.
StatisticsConfig statistics_paths(const std::vector<RoomDataset>& datasets, std::string_view file_in_folder);

}  // namespace tessel::data_lab
