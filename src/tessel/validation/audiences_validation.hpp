#pragma once

#include "tessel/feature/format_type.hpp"
#include "tessel/validation/node_builders.hpp"
#include "tessel/validation/validation_config.hpp"
#include "tessel/validation/validation_request.hpp"

namespace tessel::validation {

// The validation of an advertiser's audiences dataset in the media DCRs: "matching_id" in
// the given format and "audience_type" as text, neither null, and a table rule with nothing
// set (written as an empty object).
ValidationConfigV0 build_audiences_dataset_validation(feature::FormatType matching_id_format);

// The same columns, with the table rule that the pair of matching id and audience type is
// unique across the rows (column positions 0 and 1); the KD media rooms validate with it.
ValidationConfigV0 build_audiences_dataset_validation_unique(feature::FormatType matching_id_format);

// The nodes of validation generator `generator_version` (with `flags`) that check the leaf
// "audiences" against `rules`, named after it, appended to `elements`.
void build_audiences_validation_nodes(int generator_version, const ValidationFlags& flags,
                                      const ValidationConfigV0& rules, const Enclaves& enclaves,
                                      ConfigurationElements& elements);

}  // namespace tessel::validation
