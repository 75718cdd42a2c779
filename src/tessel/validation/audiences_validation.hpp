#pragma once

#include "tessel/feature/format_type.hpp"
#include "tessel/validation/validation_config.hpp"

namespace tessel::validation {

// The validation of an advertiser's audiences dataset in the media DCRs: "matching_id" in
// the given format and "audience_type" as text, neither null, and a table rule with nothing
// set (written as an empty object).
ValidationConfigV0 build_audiences_dataset_validation(feature::FormatType matching_id_format);

// The same columns, with the table rule that the pair of matching id and audience type is
// unique across the rows (column positions 0 and 1); the KD media rooms validate with it.
ValidationConfigV0 build_audiences_dataset_validation_unique(feature::FormatType matching_id_format);

}  // namespace tessel::validation
