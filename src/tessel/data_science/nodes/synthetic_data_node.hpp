/*
 * Describes a computation that takes one other node's data and a list of column descriptions, and
 * maps both to JSON. Each column combines a data format with a masking switch and a mask type. The
 * node refers to its source by id only, so the column list is held here and is not checked against
 * that source.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tessel/data_science/nodes/column_data_format.hpp"
#include "tessel/json/describe.hpp"

// The synthetic data computation, the same in every node family.
namespace tessel::data_science {

// The kind of value a column holds, for masking.
enum class MaskType {
  GenericString,
  GenericNumber,
  Name,
  Address,
  Postcode,
  PhoneNumber,
  SocialSecurityNumber,
  Email,
  Date,
  Timestamp,
  Iban,
};

constexpr auto describe(json::Type<MaskType>) {
  // One name per enumerator, in the same order. PhoneNumber, the sixth enumerator, takes the sixth
  // name, "phoneNumber"; a value inserted in only one of the lists would shift the names after it.
  return json::unit_enum("MaskType", "genericString", "genericNumber", "name", "address", "postcode", "phoneNumber",
                         "socialSecurityNumber", "email", "date", "timestamp", "iban");
}

struct SyntheticNodeColumn {
  // Stored on its own and not derived from the column's place in `columns`, so reordering that
  // vector leaves it unchanged.
  std::int32_t index = 0;
  std::optional<std::string> name;  // written as null when absent
  bool should_mask_column = false;
  ColumnDataFormat data_format;
  // Held even when `should_mask_column` is false, and still compared: two unmasked columns with
  // different mask types are unequal.
  MaskType mask_type = MaskType::GenericString;

  bool operator==(const SyntheticNodeColumn&) const = default;
};

constexpr auto describe(json::Type<SyntheticNodeColumn>) {
  using T = SyntheticNodeColumn;
  return json::record("SyntheticNodeColumn", json::field("index", &T::index), json::field("name", &T::name),
                      json::field("shouldMaskColumn", &T::should_mask_column),
                      json::field("dataFormat", &T::data_format), json::field("maskType", &T::mask_type));
}

struct SyntheticDataComputationNode {
  std::string static_content_specification_id;
  std::string synth_specification_id;
  std::vector<SyntheticNodeColumn> columns;
  std::string dependency;  // the id of the node whose data the generator reads
  bool output_original_data_statistics = false;
  // Single precision, so a decimal such as 0.1 is held as the nearest float, and equality compares
  // that rounded value.
  float epsilon = 0;
  bool enable_logs_on_error = false;
  bool enable_logs_on_success = false;

  bool operator==(const SyntheticDataComputationNode&) const = default;
};

constexpr auto describe(json::Type<SyntheticDataComputationNode>) {
  using T = SyntheticDataComputationNode;
  return json::record("SyntheticDataComputationNode",
                      json::field("staticContentSpecificationId", &T::static_content_specification_id),
                      json::field("synthSpecificationId", &T::synth_specification_id),
                      json::field("columns", &T::columns), json::field("dependency", &T::dependency),
                      json::field("outputOriginalDataStatistics", &T::output_original_data_statistics),
                      json::field("epsilon", &T::epsilon), json::field("enableLogsOnError", &T::enable_logs_on_error),
                      json::field("enableLogsOnSuccess", &T::enable_logs_on_success));
}

}  // namespace tessel::data_science
