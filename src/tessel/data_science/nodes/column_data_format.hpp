#pragma once

#include "tessel/json/describe.hpp"

namespace tessel::data_science {

enum class ColumnDataType { Integer, Float, String };

constexpr auto describe(json::Type<ColumnDataType>) {
  return json::unit_enum("ColumnDataType", "integer", "float", "string");
}

// The format of a column's values, in table leaves and synthetic data columns.
struct ColumnDataFormat {
  bool is_nullable = false;
  ColumnDataType data_type = ColumnDataType::Integer;

  bool operator==(const ColumnDataFormat&) const = default;
};

constexpr auto describe(json::Type<ColumnDataFormat>) {
  using T = ColumnDataFormat;
  return json::record("ColumnDataFormat", json::field("isNullable", &T::is_nullable),
                      json::field("dataType", &T::data_type));
}

}  // namespace tessel::data_science
