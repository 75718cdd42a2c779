/*
 * Builds the rules for the audiences table and passes them on to the generator of the asked
 * version. The unique variant starts from the plain rules and adds only a uniqueness rule.
 */
#include "tessel/validation/audiences_validation.hpp"

#include "tessel/validation/generators.hpp"

namespace tessel::validation {

ValidationConfigV0 build_audiences_dataset_validation(feature::FormatType matching_id_format) {
  ValidationConfigV0 config;
  config.columns.push_back({.name = "matching_id", .format_type = matching_id_format, .allow_null = false});
  config.columns.push_back({.name = "audience_type", .format_type = feature::FormatType::String, .allow_null = false});
  // Set even though empty: the unique variant writes through config.table without testing it.
  config.table = TableValidationV0{};
  return config;
}

ValidationConfigV0 build_audiences_dataset_validation_unique(feature::FormatType matching_id_format) {
  ValidationConfigV0 config = build_audiences_dataset_validation(matching_id_format);
  // Positions follow the push_back order above, so a column inserted before these two would shift
  // what the rule covers.
  config.table->uniqueness = UniquenessValidationRule{.unique_keys = {ColumnTuple{.columns = {0, 1}}}};
  return config;
}

void build_audiences_validation_nodes(int generator_version, const ValidationFlags& flags,
                                      const ValidationConfigV0& rules, const Enclaves& enclaves,
                                      ConfigurationElements& elements) {
  build_validation_nodes(
      generator_version,
      {.table_name = "audiences", .input = "audiences", .rules = rules, .enclaves = enclaves, .flags = flags},
      elements);
}

}  // namespace tessel::validation
