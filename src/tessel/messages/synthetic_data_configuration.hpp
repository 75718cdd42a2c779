#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tessel/messages/sql_worker_configuration.hpp"
#include "tessel/proto/schema.hpp"

// The configuration of the synthetic data worker: which columns it masks, and how.
namespace tessel::messages {

struct ColumnMask {
  std::int32_t format = 0;  // the position of the mask type in the list of mask types
  bool operator==(const ColumnMask&) const = default;
};

constexpr auto describe(proto::Of<ColumnMask>) {
  using M = ColumnMask;
  return proto::message("ColumnMask", proto::field(1, "format", &M::format));
}

struct SyntheticColumn {
  std::int32_t index = 0;
  std::optional<ColumnType> column_type{};
  std::optional<ColumnMask> mask{};
  bool operator==(const SyntheticColumn&) const = default;
};

constexpr auto describe(proto::Of<SyntheticColumn>) {
  using M = SyntheticColumn;
  return proto::message("SyntheticColumn", proto::field(1, "index", &M::index),
                        proto::field(2, "column_type", &M::column_type), proto::field(3, "mask", &M::mask));
}

struct SyntheticDataConfiguration {
  std::vector<SyntheticColumn> columns{};  // the masked columns only
  bool output_original_data_statistics = false;
  float epsilon = 0.0f;  // fixed32, written unless 0.0 (NaN is written)
  bool operator==(const SyntheticDataConfiguration&) const = default;
};

constexpr auto describe(proto::Of<SyntheticDataConfiguration>) {
  using M = SyntheticDataConfiguration;
  return proto::message("SyntheticDataConfiguration", proto::field(1, "columns", &M::columns),
                        proto::field(2, "output_original_data_statistics", &M::output_original_data_statistics),
                        proto::field(3, "epsilon", &M::epsilon));
}

}  // namespace tessel::messages
