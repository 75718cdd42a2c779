#pragma once

#include <string>

#include "tessel/json/codec_entries.hpp"
#include "tessel/json/describe.hpp"

namespace tessel::feature {

// The format of the values of a column or of the matching ids a party provides.
enum class FormatType { String, Integer, Float, Email, DateIso8601, PhoneNumberE164, HashSha256Hex };

constexpr auto describe(json::Type<FormatType>) {
  return json::unit_enum("FormatType", "STRING", "INTEGER", "FLOAT", "EMAIL", "DATE_ISO8601", "PHONE_NUMBER_E164",
                         "HASH_SHA256_HEX");
}

// The hash applied to ids or values. Fields hold it as std::optional: absent means not hashed.
enum class HashingAlgorithm { Sha256Hex };

constexpr auto describe(json::Type<HashingAlgorithm>) { return json::unit_enum("HashingAlgorithm", "SHA256_HEX"); }

// The text of the JSON string the writer produces for `format`: its name.
std::string format_type_to_string(FormatType format);

}  // namespace tessel::feature

// Read and written by many units, compiled once (format_type.cpp).
TESSEL_JSON_COMPILED_CODEC(extern, tessel::feature::FormatType)
TESSEL_JSON_COMPILED_CODEC(extern, tessel::feature::HashingAlgorithm)
