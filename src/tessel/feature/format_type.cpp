/*
 * Holds the compiled JSON codecs of both enums and takes the text of a format from its JSON key.
 */
#include "tessel/feature/format_type.hpp"

#include "tessel/json/codec.hpp"

TESSEL_JSON_COMPILED_CODEC(, tessel::feature::FormatType)
TESSEL_JSON_COMPILED_CODEC(, tessel::feature::HashingAlgorithm)

namespace tessel::feature {

// The names in `describe` are the one source of this text: DateIso8601 gives "DATE_ISO8601".
std::string format_type_to_string(FormatType format) { return std::string(json::unit_key(format)); }

}  // namespace tessel::feature
