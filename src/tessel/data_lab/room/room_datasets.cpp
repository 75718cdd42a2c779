#include "tessel/data_lab/room/room_datasets.hpp"

#include <optional>

namespace tessel::data_lab {
namespace {

std::optional<std::string> statistics_path(const std::vector<RoomDataset>& datasets, feature::DataLabNode node,
                                           std::string_view file_in_folder) {
  for (const RoomDataset& dataset : datasets) {
    if (dataset.node == node) return "/input/" + dataset.name + std::string(file_in_folder);
  }
  return std::nullopt;
}

}  // namespace

bool provides_dataset(const feature::Requirements& provides, std::string_view flag) {
  return feature::requirements_contain_flag(provides, feature::new_dataset_requirement_flag(std::string(flag)));
}

std::string with_suffix(std::string_view name, std::string_view suffix) { return std::string(name).append(suffix); }

StatisticsConfig statistics_paths(const std::vector<RoomDataset>& datasets, std::string_view file_in_folder) {
  using feature::DataLabNode;
  return {.dataset_users = *statistics_path(datasets, DataLabNode::Users, file_in_folder),
          .dataset_segments = statistics_path(datasets, DataLabNode::Segments, file_in_folder),
          .dataset_demographics = statistics_path(datasets, DataLabNode::Demographics, file_in_folder),
          .dataset_embeddings = statistics_path(datasets, DataLabNode::Embeddings, file_in_folder)};
}

}  // namespace tessel::data_lab
