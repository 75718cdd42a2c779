#pragma once

#include <cstdint>

#include "tessel/feature/format_type.hpp"
#include "tessel/validation/validation_config.hpp"

// The validation rules of the prepared datasets that data labs and media rooms validate, CSV
// tables without a header row. Every column rule names its column and sets only the format and
// whether a value may be empty; every table rule is one uniqueness rule over column positions.
namespace tessel::validation {

// Users: "user_id", then "matching_id" in the format HASH_SHA256_HEX when the ids are
// hashed, else in `matching_id_format`. Each column unique on its own (compute version v0).
ValidationConfigV0 build_users_dataset_validation_v0(feature::FormatType matching_id_format, bool hashed);

// The same columns with the pair unique: a user may have several matching ids.
ValidationConfigV0 build_users_dataset_validation(feature::FormatType matching_id_format, bool hashed);

// "user_id", "segment"; the pair unique.
ValidationConfigV0 build_segments_dataset_validation();

// "user_id", then "age" and "gender", which may be empty; one row per user.
ValidationConfigV0 build_demographics_dataset_validation();

// "user_id", "scope" (which may be empty when `scope_nullable`), then the floats "e0" to
// "e{n-1}", which may be empty; the pair (user, scope) unique.
ValidationConfigV0 build_embeddings_dataset_validation(std::uint64_t num_embeddings, bool scope_nullable = true);

}  // namespace tessel::validation
