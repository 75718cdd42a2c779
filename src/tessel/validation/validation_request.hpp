#pragma once

#include <string_view>

#include "tessel/json/describe.hpp"
#include "tessel/validation/node_builders.hpp"
#include "tessel/validation/validation_config.hpp"

// What a room compiler hands a validation generator for one table.
namespace tessel::validation {

// The room's choices for the validated copy. A generator reads only the flags its version
// takes: v2 and v3 none, v4 `write_parquet`, v5 to v7 also `force_spark`, v8 on all three,
// which it writes as the table's arguments file ("args.json", the keys below).
struct ValidationFlags {
  bool write_parquet = false;      // the validated copy is dataset.parquet instead of dataset.csv
  bool force_spark = false;        // the validation runs under Spark whatever the input's size
  bool drop_invalid_rows = false;  // rows that fail the rules are left out of the copy
  bool operator==(const ValidationFlags&) const = default;
};

constexpr auto describe(json::Type<ValidationFlags>) {
  using T = ValidationFlags;
  return json::record("ValidationArgs", json::field("should_write_parquet", &T::write_parquet),
                      json::field("force_spark_validation", &T::force_spark),
                      json::field("should_drop_invalid_rows", &T::drop_invalid_rows));
}

struct ValidationRequest {
  std::string_view table_name;  // the base of the table's node names
  std::string_view input;       // the node whose output is the table's data
  ValidationConfigV0 rules;
  // Static nodes run under the static content specification, container nodes under the
  // Python one.
  Enclaves enclaves;
  ValidationFlags flags;
};

}  // namespace tessel::validation
