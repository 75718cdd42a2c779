#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessel/json/describe.hpp"
#include "tessel/kd_media/audience/audience_filters.hpp"

// The audience document of KD media rooms: one audience of three kinds, internally tagged by
// "kind", with snake_case keys. Audiences refer to each other by id (`source_ref`).
namespace tessel::kd_media {

// The id that stands for all users of the publisher; no audience needs to define it.
inline constexpr std::string_view all_publisher_users = "ALL_PUBLISHER_USERS";

enum class AudienceStatus { Ready, Published, PublishedAsIntermediate };

constexpr auto describe(json::Type<AudienceStatus>) {
  return json::unit_enum("AudienceStatus", "ready", "published", "published_as_intermediate");
}

// User-facing metadata that does not change which users an audience holds.
struct MutableAudienceData {
  std::string name;
  AudienceStatus status = AudienceStatus::Ready;
  std::optional<std::string> created_at;

  bool operator==(const MutableAudienceData&) const = default;
};

constexpr auto describe(json::Type<MutableAudienceData>) {
  using T = MutableAudienceData;
  return json::record("MutableAudienceData", json::field("name", &T::name), json::field("status", &T::status),
                      json::field("created_at", &T::created_at));
}

// One audience type of the advertiser's audiences dataset.
struct AdvertiserAudience {
  std::string id;
  std::string audience_type;
  std::optional<std::uint32_t> audience_size;
  std::optional<MutableAudienceData> mutable_data;

  bool operator==(const AdvertiserAudience&) const = default;
};

constexpr auto describe(json::Type<AdvertiserAudience>) {
  using T = AdvertiserAudience;
  return json::record("AdvertiserAudience", json::field("id", &T::id), json::field("audience_type", &T::audience_type),
                      json::field("audience_size", &T::audience_size), json::field("mutable", &T::mutable_data));
}

// Modelled on the seed audience `source_ref` at a reach level.
struct LookalikeAudience {
  std::string id;
  std::string source_ref;
  std::uint32_t reach = 0;
  std::optional<bool> exclude_seed_audience;
  std::optional<MutableAudienceData> mutable_data;

  bool operator==(const LookalikeAudience&) const = default;
};

constexpr auto describe(json::Type<LookalikeAudience>) {
  using T = LookalikeAudience;
  return json::record("LookalikeAudience", json::field("id", &T::id), json::field("source_ref", &T::source_ref),
                      json::field("reach", &T::reach), json::field("exclude_seed_audience", &T::exclude_seed_audience),
                      json::field("mutable", &T::mutable_data));
}

// The base audience `source_ref`, narrowed by `filters`, then combined in list order.
struct RuleBasedAudience {
  std::string id;
  std::string source_ref;
  std::optional<AudienceFilters> filters;
  std::optional<std::vector<AudienceCombinator>> combine;
  std::optional<MutableAudienceData> mutable_data;

  bool operator==(const RuleBasedAudience&) const = default;
};

constexpr auto describe(json::Type<RuleBasedAudience>) {
  using T = RuleBasedAudience;
  return json::record("RuleBasedAudience", json::field("id", &T::id), json::field("source_ref", &T::source_ref),
                      json::field("filters", &T::filters), json::field("combine", &T::combine),
                      json::field("mutable", &T::mutable_data));
}

struct Audience : std::variant<AdvertiserAudience, LookalikeAudience, RuleBasedAudience> {
  using variant::variant;
};

constexpr auto describe(json::Type<Audience>) {
  return json::internally_tagged("Audience", "kind", json::struct_variant("advertiser", "Advertiser"),
                                 json::struct_variant("lookalike", "Lookalike"),
                                 json::struct_variant("rulebased", "RuleBased"));
}

const std::string& audience_id(const Audience& audience);
bool is_lookalike_audience(const Audience& audience);

// The ids an audience refers to, in order: a lookalike's seed; a rule-based audience's base,
// then each combinator's audience. Repeats are kept.
std::vector<std::string_view> audience_references(const Audience& audience);

// Reads one audience document; only whitespace may follow it. Throws json::ReadError.
Audience read_audience(std::string_view text);

}  // namespace tessel::kd_media
