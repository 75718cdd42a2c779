#include "tessel/data_lab/room/statistics_config.hpp"

#include <string_view>
#include <utility>

#include "tessel/json/writer.hpp"

namespace tessel::data_lab {
namespace {

enum class AbsentDataset { omitted, null };

// {"path":<the text as a JSON string>}
void write_statistics_path_object(json::Writer& writer, std::string_view path) {
  writer.begin_object();
  writer.plain_key("path");
  writer.string(path);
  writer.end_object();
}

void write_statistics_config(const StatisticsConfig& config, AbsentDataset absent, std::string& out) {
  json::Writer writer(out);
  writer.begin_object();
  writer.plain_key("dataset_users");
  write_statistics_path_object(writer, config.dataset_users);
  const std::pair<std::string_view, const std::optional<std::string>*> optional_entries[] = {
      {"dataset_segments", &config.dataset_segments},
      {"dataset_demographics", &config.dataset_demographics},
      {"dataset_embeddings", &config.dataset_embeddings}};
  for (const auto& [key, path] : optional_entries) {
    if (!*path && absent == AbsentDataset::omitted) continue;
    writer.comma();
    writer.plain_key(key);
    if (*path) {
      write_statistics_path_object(writer, **path);
    } else {
      writer.null();
    }
  }
  writer.end_object();
}

}  // namespace

void serialize_statistics_config_v0(const StatisticsConfig& config, std::string& out) {
  write_statistics_config(config, AbsentDataset::omitted, out);
}

void serialize_statistics_config(const StatisticsConfig& config, std::string& out) {
  write_statistics_config(config, AbsentDataset::null, out);
}

}  // namespace tessel::data_lab
