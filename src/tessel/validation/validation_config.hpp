#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tessel/feature/format_type.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/json/usize.hpp"

// The validation configuration of one table: a rule per column and optional rules for the
// table as a whole. The generators write it into the table's configuration node; the data
// science documents carry the column and table rules under their "validation" keys.
namespace tessel::validation {

// Bounds of a numeric column; a bound that is absent or not finite is written as null.
struct NumericRangeRule {
  std::optional<double> greater_than_equals{};
  std::optional<double> greater_than{};
  std::optional<double> less_than{};
  std::optional<double> less_than_equals{};
  bool operator==(const NumericRangeRule&) const = default;
};

constexpr auto describe(json::Type<NumericRangeRule>) {
  using T = NumericRangeRule;
  return json::record("NumericRangeRule", json::field("greaterThanEquals", &T::greater_than_equals),
                      json::field("greaterThan", &T::greater_than), json::field("lessThan", &T::less_than),
                      json::field("lessThanEquals", &T::less_than_equals));
}

struct ColumnValidationV0 {
  std::optional<std::string> name{};
  feature::FormatType format_type = feature::FormatType::String;
  bool allow_null = false;
  std::optional<feature::HashingAlgorithm> hash_with{};
  std::optional<NumericRangeRule> in_range{};
  bool operator==(const ColumnValidationV0&) const = default;
};

constexpr auto describe(json::Type<ColumnValidationV0>) {
  using T = ColumnValidationV0;
  return json::record("ColumnValidationV0", json::field("name", &T::name, json::omit_if_absent),
                      json::field("formatType", &T::format_type), json::field("allowNull", &T::allow_null),
                      json::field("hashWith", &T::hash_with, json::omit_if_absent),
                      json::field("inRange", &T::in_range, json::omit_if_absent));
}

// Columns, by their zero-based position in the table, whose values together must not repeat.
struct ColumnTuple {
  std::vector<json::Usize> columns{};
  bool operator==(const ColumnTuple&) const = default;
};

constexpr auto describe(json::Type<ColumnTuple>) {
  return json::record("ColumnTuple", json::field("columns", &ColumnTuple::columns));
}

struct UniquenessValidationRule {
  std::vector<ColumnTuple> unique_keys{};
  bool operator==(const UniquenessValidationRule&) const = default;
};

constexpr auto describe(json::Type<UniquenessValidationRule>) {
  return json::record("UniquenessValidationRule", json::field("uniqueKeys", &UniquenessValidationRule::unique_keys));
}

struct NumRowsValidationRule {
  std::optional<std::uint64_t> at_least{};
  std::optional<std::uint64_t> at_most{};
  bool operator==(const NumRowsValidationRule&) const = default;
};

constexpr auto describe(json::Type<NumRowsValidationRule>) {
  using T = NumRowsValidationRule;
  return json::record("NumRowsValidationRule", json::field("atLeast", &T::at_least, json::omit_if_absent),
                      json::field("atMost", &T::at_most, json::omit_if_absent));
}

struct TableValidationV0 {
  std::optional<bool> allow_empty{};
  std::optional<UniquenessValidationRule> uniqueness{};
  std::optional<NumRowsValidationRule> num_rows{};
  bool operator==(const TableValidationV0&) const = default;
};

constexpr auto describe(json::Type<TableValidationV0>) {
  using T = TableValidationV0;
  return json::record("TableValidationV0", json::field("allowEmpty", &T::allow_empty, json::omit_if_absent),
                      json::field("uniqueness", &T::uniqueness, json::omit_if_absent),
                      json::field("numRows", &T::num_rows, json::omit_if_absent));
}

struct ValidationConfigV0 {
  std::vector<ColumnValidationV0> columns{};  // in the table's column order
  std::optional<TableValidationV0> table{};
  bool operator==(const ValidationConfigV0&) const = default;
};

constexpr auto describe(json::Type<ValidationConfigV0>) {
  using T = ValidationConfigV0;
  return json::record("ValidationConfigV0", json::field("columns", &T::columns),
                      json::field("table", &T::table, json::omit_if_absent));
}

// The versioned document: {"version":"v0","config":{...}}.
struct ValidationConfig : std::variant<ValidationConfigV0> {
  using variant::variant;
};

constexpr auto describe(json::Type<ValidationConfig>) {
  return json::adjacently_tagged("ValidationConfig", "version", "config", json::newtype_variant("v0"));
}

// Bytes to reserve for the compact JSON of `config`: room for the frame and for each column with
// all its bounds, so that the text is seldom moved while it is written.
std::size_t validation_config_size_hint(const ValidationConfig& config);

// Appends the compact JSON of `config` to `out`.
void serialize_versioned_validation_config(const ValidationConfig& config, std::string& out);

// The compact JSON of `config` as a new buffer.
std::string validation_config_to_json_vec(const ValidationConfig& config);

}  // namespace tessel::validation
