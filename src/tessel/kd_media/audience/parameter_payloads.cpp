#include "tessel/kd_media/audience/parameter_payloads.hpp"

#include "tessel/json/json.hpp"
#include "tessel/kd_media/audience/dependencies.hpp"

namespace tessel::kd_media {
namespace {

const Audience& find_audience(const AudienceIndex& index, std::string_view id) {
  const auto audience = index.find(id);
  if (audience == index.end()) throw audience_not_found(id);
  return *audience->second;
}

RequestedAudiencePayload payload_of(std::string_view target, const AudienceIds& ids, const AudienceIndex& index) {
  RequestedAudiencePayload payload{.target_ref = std::string(target), .audiences = {}};
  payload.audiences.reserve(ids.size());
  for (const std::string& id : ids) {
    payload.audiences.push_back(copy_audience_without_mutable_data(find_audience(index, id)));
  }
  return payload;
}

}  // namespace

Audience copy_audience_without_mutable_data(const Audience& audience) {
  Audience copy = audience;
  std::visit([](auto& kind) { kind.mutable_data.reset(); }, copy);
  return copy;
}

AudienceParameterPayloads build_audience_parameter_payloads(std::string_view target,
                                                            std::span<const Audience> audiences) {
  AudienceIds target_ids = find_audience_dependencies(target, audiences, {});
  const AudienceIndex index = index_audiences_by_id(audiences);
  target_ids.emplace(target);
  const LookalikeAudience* lookalike = nullptr;
  for (const std::string& id : target_ids) {
    lookalike = std::get_if<LookalikeAudience>(&find_audience(index, id));
    if (lookalike != nullptr) break;
  }
  if (lookalike == nullptr) return {.generate = payload_of(target, target_ids, index), .lal = std::nullopt};

  AudienceIds seed_ids = find_audience_dependencies(lookalike->source_ref, audiences, {});
  seed_ids.emplace(lookalike->source_ref);
  AudienceIds lal_ids = find_audience_dependencies(target, audiences, {lookalike->id});
  lal_ids.emplace(lookalike->id);
  lal_ids.emplace(target);
  return {.generate = payload_of(lookalike->source_ref, seed_ids, index), .lal = payload_of(target, lal_ids, index)};
}

std::string serialize_audience_parameter_payloads(const AudienceParameterPayloads& payloads) {
  return json::write(payloads);
}

}  // namespace tessel::kd_media
