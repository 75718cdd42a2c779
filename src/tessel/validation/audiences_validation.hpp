#pragma once

#include "tessel/feature/format_type.hpp"
#include "tessel/validation/node_builders.hpp"
#include "tessel/validation/validation_config.hpp"

namespace tessel::validation {

// The validation of an advertiser's audiences dataset in the media DCRs: "matching_id" in
// the given format and "audience_type" as text, neither null, and a table rule with nothing
// set (written as an empty object).
ValidationConfigV0 build_audiences_dataset_validation(feature::FormatType matching_id_format);

// The nodes of the validation generator v2 that check the leaf "audiences" against `rules`, named
// after it, appended to `elements`.
void build_audiences_validation_nodes(const ValidationConfigV0& rules, const Enclaves& enclaves,
                                      ConfigurationElements& elements);

}  // namespace tessel::validation
