#include "tessel/data_lab/v0/dataset_schemas.hpp"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace tessel::data_lab {
namespace {

using feature::FormatType;
using validation::ColumnTuple;
using validation::ColumnValidationV0;
using validation::ValidationConfigV0;

ColumnValidationV0 column(std::string name, FormatType format, bool allow_null) {
  return {.name = std::move(name), .format_type = format, .allow_null = allow_null};
}

ValidationConfigV0 with_unique_keys(std::vector<ColumnValidationV0> columns,
                                    std::initializer_list<std::initializer_list<std::uint64_t>> keys) {
  validation::UniquenessValidationRule uniqueness;
  for (const auto& key : keys) {
    ColumnTuple& tuple = uniqueness.unique_keys.emplace_back();
    for (const std::uint64_t index : key) tuple.columns.emplace_back(index);
  }
  return {.columns = std::move(columns), .table = validation::TableValidationV0{.uniqueness = std::move(uniqueness)}};
}

std::vector<ColumnValidationV0> users_columns(FormatType matching_id_format, bool hashed) {
  return {column("user_id", FormatType::String, false),
          column("matching_id", hashed ? FormatType::HashSha256Hex : matching_id_format, false)};
}

}  // namespace

ValidationConfigV0 build_users_dataset_validation_v0(FormatType matching_id_format, bool hashed) {
  return with_unique_keys(users_columns(matching_id_format, hashed), {{0}, {1}});
}

ValidationConfigV0 build_users_dataset_validation(FormatType matching_id_format, bool hashed) {
  return with_unique_keys(users_columns(matching_id_format, hashed), {{0, 1}});
}

ValidationConfigV0 build_segments_dataset_validation() {
  return with_unique_keys({column("user_id", FormatType::String, false), column("segment", FormatType::String, false)},
                          {{0, 1}});
}

ValidationConfigV0 build_demographics_dataset_validation() {
  return with_unique_keys({column("user_id", FormatType::String, false), column("age", FormatType::String, true),
                           column("gender", FormatType::String, true)},
                          {{0}});
}

ValidationConfigV0 build_embeddings_dataset_validation(std::uint64_t num_embeddings, bool scope_nullable) {
  std::vector<ColumnValidationV0> columns = {column("user_id", FormatType::String, false),
                                             column("scope", FormatType::String, scope_nullable)};
  columns.reserve(num_embeddings + 2);
  for (std::uint64_t i = 0; i < num_embeddings; ++i) {
    columns.push_back(column(fmt::format("e{}", i), FormatType::Float, true));
  }
  return with_unique_keys(std::move(columns), {{0, 1}});
}

}  // namespace tessel::data_lab
