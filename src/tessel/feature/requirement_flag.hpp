#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "tessel/feature/format_type.hpp"
#include "tessel/json/codec_entries.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/util/keyed_hash.hpp"

// Requirement flags: one thing a data lab offers or a media DCR needs from it (a dataset,
// a capability, a property of the matching ids), and the two lists that declare them.
namespace tessel::feature {

struct RequirementSupported {
  bool operator==(const RequirementSupported&) const = default;
};
struct RequirementDataset {
  bool operator==(const RequirementDataset&) const = default;
};

// "SUPPORTED", "DATASET", or "PROPERTY" with its value text, in this order.
struct RequirementFlagValue : std::variant<RequirementSupported, RequirementDataset, std::string> {
  using variant::variant;
};

constexpr auto describe(json::Type<RequirementFlagValue>) {
  return json::adjacently_tagged("RequirementFlagValue", "type", "value", json::unit_variant("SUPPORTED", "Supported"),
                                 json::unit_variant("DATASET", "Dataset"), json::newtype_variant("PROPERTY"));
}

// The details of a flag; empty (`Unknown`) when they were of a kind this version cannot
// read. Reading never refuses a well-formed value, and `Unknown` is written as null.
struct KnownOrUnknownRequirementFlagValue {
  std::optional<RequirementFlagValue> known;
  bool operator==(const KnownOrUnknownRequirementFlagValue&) const = default;
};

constexpr auto describe(json::Type<KnownOrUnknownRequirementFlagValue>) {
  return json::lenient_or_unknown("KnownOrUnknownRequirementFlagValue", &KnownOrUnknownRequirementFlagValue::known);
}

struct RequirementFlag {
  std::string name;
  KnownOrUnknownRequirementFlagValue details;
  bool operator==(const RequirementFlag&) const = default;
};

constexpr auto describe(json::Type<RequirementFlag>) {
  return json::record("RequirementFlag", json::field("name", &RequirementFlag::name),
                      json::field("details", &RequirementFlag::details));
}

struct Requirements {
  std::vector<RequirementFlag> optional;
  std::vector<RequirementFlag> required;
  bool operator==(const Requirements&) const = default;
};

constexpr auto describe(json::Type<Requirements>) {
  return json::record("Requirements", json::field("optional", &Requirements::optional),
                      json::field("required", &Requirements::required));
}

// The flag names the create steps and the legacy lookalike requirements use.
inline constexpr std::string_view matching_data_flag = "MATCHING_DATA";
inline constexpr std::string_view segments_data_flag = "SEGMENTS_DATA";
inline constexpr std::string_view demographics_data_flag = "DEMOGRAPHICS_DATA";
inline constexpr std::string_view embeddings_data_flag = "EMBEDDINGS_DATA";
inline constexpr std::string_view multiple_matching_id_flag = "MULTIPLE_MATCHING_ID";
inline constexpr std::string_view drop_invalid_rows_flag = "DROP_INVALID_ROWS";
inline constexpr std::string_view matching_id_format_flag = "MATCHING_DATA_USER_ID_FORMAT";
inline constexpr std::string_view matching_id_hashing_flag = "MATCHING_DATA_USER_ID_HASHING_ALGORITHM";

// The hashing flag's value when the matching ids are not hashed.
inline constexpr std::string_view unhashed_value = "UNHASHED";

RequirementFlag new_supported_requirement_flag(std::string name);
RequirementFlag new_dataset_requirement_flag(std::string name);
RequirementFlag new_property_requirement_flag(std::string name, std::string value);
// MATCHING_DATA_USER_ID_FORMAT with the JSON name of `format`.
RequirementFlag matching_id_format_requirement_flag(FormatType format);
// MATCHING_DATA_USER_ID_HASHING_ALGORITHM with "SHA256_HEX", or "UNHASHED" without hashing.
RequirementFlag matching_id_hashing_requirement_flag(std::optional<HashingAlgorithm> hashing);

// Equal names and equal known details; a flag with `Unknown` details matches nothing.
bool requirement_flags_match(const RequirementFlag& a, const RequirementFlag& b);

// Whether some flag of `flags` matches `flag`.
bool flags_contain_flag(std::span<const RequirementFlag> flags, const RequirementFlag& flag);

// Hashing and matching of flags with known details, for sets and maps of flags. The hash keeps the process's key
// as it was when the hasher was made (util::KeyedHash).
struct RequirementFlagHash {
  util::HashKey key = util::process_hash_key();
  std::size_t operator()(const RequirementFlag* flag) const;
};
struct RequirementFlagMatch {
  bool operator()(const RequirementFlag* a, const RequirementFlag* b) const { return requirement_flags_match(*a, *b); }
};

// The flags of some lists, hashed once, so that `contains` takes constant time. It refers to
// the flags, which must outlive it.
class RequirementFlagSet {
 public:
  explicit RequirementFlagSet(std::initializer_list<std::span<const RequirementFlag>> lists);
  // Whether some flag of the set matches `flag`.
  bool contains(const RequirementFlag& flag) const;

 private:
  std::unordered_set<const RequirementFlag*, RequirementFlagHash, RequirementFlagMatch> flags_;
};

bool requirements_optional_contains_flag(const Requirements& requirements, const RequirementFlag& flag);
bool requirements_required_contains_flag(const Requirements& requirements, const RequirementFlag& flag);
// Either list holds the flag.
bool requirements_contain_flag(const Requirements& requirements, const RequirementFlag& flag);

}  // namespace tessel::feature

// Read and written by many units, compiled once (requirement_flag.cpp).
TESSEL_JSON_COMPILED_CODEC(extern, tessel::feature::RequirementFlag)
TESSEL_JSON_COMPILED_CODEC(extern, tessel::feature::Requirements)
