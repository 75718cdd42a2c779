#pragma once

#include <optional>
#include <string>

// "datalab_config.json", the file that tells the statistics program where each dataset table
// lies in its container: {"dataset_users":{"path":...},"dataset_segments":...,
// "dataset_demographics":...,"dataset_embeddings":...}, compact, in this order.
namespace tessel::data_lab {

// The paths of the tables; an absent one is a dataset the data lab does not provide.
struct StatisticsConfig {
  std::string dataset_users;
  std::optional<std::string> dataset_segments;
  std::optional<std::string> dataset_demographics;
  std::optional<std::string> dataset_embeddings;
};

// The omitting form, which leaves an absent dataset's key out (compute versions v0 to v2,
// whose programs take a present key as a present dataset); appended to `out`.
void serialize_statistics_config_v0(const StatisticsConfig& config, std::string& out);

// The null form, which writes every key and an absent dataset as null (v3 and later).
void serialize_statistics_config(const StatisticsConfig& config, std::string& out);

}  // namespace tessel::data_lab
