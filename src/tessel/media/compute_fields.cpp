/*
 * Compiles the JSON code of both field records, declared extern in the header.
 */
#include "tessel/media/compute_fields.hpp"

#include "tessel/json/compiled_codec.hpp"

TESSEL_JSON_COMPILED_RECORD(, tessel::media::ComputeFields)
TESSEL_JSON_COMPILED_RECORD(, tessel::media::ComputeFieldsWithDataPartners)
