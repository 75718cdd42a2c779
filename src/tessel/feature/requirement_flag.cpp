/*
 * Builds requirement flags and decides whether one flag meets another. The factory functions give
 * a flag a name and known details, which it needs to match at all. Matching comes in two forms
 * that give the same answer: a linear scan over a span, which the `Requirements` helpers use, and
 * `RequirementFlagSet`, which hashes pointers to the caller's flags once for repeated lookups.
 * Both rest on `requirement_flags_match`, so the hash has to agree with it.
 */
#include "tessel/feature/requirement_flag.hpp"

#include <algorithm>
#include <utility>

#include "tessel/json/codec.hpp"
#include "tessel/util/keyed_hash.hpp"

TESSEL_JSON_COMPILED_CODEC(, tessel::feature::RequirementFlag)
TESSEL_JSON_COMPILED_CODEC(, tessel::feature::Requirements)

namespace tessel::feature {
namespace {

RequirementFlag flag_with(std::string name, RequirementFlagValue details) {
  // The inner braces fill the optional `known`, so a flag made here never has `Unknown` details.
  return {std::move(name), {std::move(details)}};
}

}  // namespace

RequirementFlag new_supported_requirement_flag(std::string name) {
  return flag_with(std::move(name), RequirementSupported{});
}

RequirementFlag new_dataset_requirement_flag(std::string name) {
  return flag_with(std::move(name), RequirementDataset{});
}

RequirementFlag new_property_requirement_flag(std::string name, std::string value) {
  return flag_with(std::move(name), std::move(value));
}

RequirementFlag matching_id_format_requirement_flag(FormatType format) {
  return new_property_requirement_flag(std::string(matching_id_format_flag), format_type_to_string(format));
}

RequirementFlag matching_id_hashing_requirement_flag(std::optional<HashingAlgorithm> hashing) {
  // Both branches view text with static lifetime, so the view stays valid until it is copied
  // below.
  const std::string_view value = hashing ? json::unit_key(*hashing) : unhashed_value;
  return new_property_requirement_flag(std::string(matching_id_hashing_flag), std::string(value));
}

bool requirement_flags_match(const RequirementFlag& a, const RequirementFlag& b) {
  // Both optionals are tested before the comparison because two empty ones would compare equal, as
  // they do under the defaulted `operator==`.
  return a.name == b.name && a.details.known && b.details.known && *a.details.known == *b.details.known;
}

bool flags_contain_flag(std::span<const RequirementFlag> flags, const RequirementFlag& flag) {
  return std::any_of(flags.begin(), flags.end(),
                     [&](const RequirementFlag& held) { return requirement_flags_match(held, flag); });
}

std::size_t RequirementFlagHash::operator()(const RequirementFlag* flag) const {
  std::size_t hash = util::keyed_hash(flag->name, key);
  if (flag->details.known) {
    const RequirementFlagValue& value = *flag->details.known;
    // The alternative's index separates kinds under one name: with name hash h, SUPPORTED gives h
    // * 31 + 0 and DATASET h * 31 + 1.
    hash = hash * 31 + value.index();
    if (const auto* text = std::get_if<std::string>(&value))
      hash ^= util::keyed_hash(*text, key) * 0x9e3779b97f4a7c15ull;
  }
  return hash;
}

RequirementFlagSet::RequirementFlagSet(std::initializer_list<std::span<const RequirementFlag>> lists) {
  for (std::span<const RequirementFlag> list : lists) {
    // Bound by reference because the set stores the address; of matching flags, the first one
    // inserted stays.
    for (const RequirementFlag& flag : list) {
      // A flag with unknown details matches nothing.
      if (flag.details.known) flags_.insert(&flag);
    }
  }
}

bool RequirementFlagSet::contains(const RequirementFlag& flag) const {
  return flag.details.known && flags_.contains(&flag);
}

bool requirements_optional_contains_flag(const Requirements& requirements, const RequirementFlag& flag) {
  return flags_contain_flag(requirements.optional, flag);
}

bool requirements_required_contains_flag(const Requirements& requirements, const RequirementFlag& flag) {
  return flags_contain_flag(requirements.required, flag);
}

bool requirements_contain_flag(const Requirements& requirements, const RequirementFlag& flag) {
  return requirements_optional_contains_flag(requirements, flag) ||
         requirements_required_contains_flag(requirements, flag);
}

}  // namespace tessel::feature
