/*
 * Splits what a target audience needs into one or two payloads. If the target is a lookalike or
 * depends on one, the seed and what it rests on go into `generate`, and what the target needs down
 * to the lookalike goes into `lal`; otherwise everything goes into `generate`.
 */
#include "tessel/kd_media/audience/parameter_payloads.hpp"

#include "tessel/json/json.hpp"
#include "tessel/kd_media/audience/dependencies.hpp"

namespace tessel::kd_media {
namespace {

const Audience& find_audience(const AudienceGraph& graph, std::string_view id) {
  const Audience* audience = graph.find(id);
  // The walks let "ALL_PUBLISHER_USERS" pass without an audience, so as target or seed it fails
  // here unless the list defines it.
  if (audience == nullptr) throw audience_not_found(id);
  return *audience;
}

RequestedAudiencePayload payload_of(std::string_view target, const AudienceIds& ids, const AudienceGraph& graph) {
  RequestedAudiencePayload payload{.target_ref = std::string(target), .audiences = {}};
  payload.audiences.reserve(ids.size());
  for (const std::string& id : ids) {
    payload.audiences.push_back(copy_audience_without_mutable_data(find_audience(graph, id)));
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
  const AudienceGraph graph(audiences);
  AudienceIds target_ids = graph.dependencies(target, {});
  target_ids.emplace(target);
  const LookalikeAudience* lookalike = nullptr;
  for (const std::string& id : target_ids) {
    lookalike = std::get_if<LookalikeAudience>(&find_audience(graph, id));
    if (lookalike != nullptr) break;
  }
  if (lookalike == nullptr) return {.generate = payload_of(target, target_ids, graph), .lal = std::nullopt};

  AudienceIds seed_ids = graph.dependencies(lookalike->source_ref, {});
  seed_ids.emplace(lookalike->source_ref);
  // The walk halts at the lookalike and leaves out both it and the target, so they are added back.
  // For t built on lookalike l with seed s, `generate` holds s and `lal` holds l and t; when t is
  // itself the lookalike, the set merges the two.
  AudienceIds lal_ids = graph.dependencies(target, {lookalike->id});
  lal_ids.emplace(lookalike->id);
  lal_ids.emplace(target);
  return {.generate = payload_of(lookalike->source_ref, seed_ids, graph), .lal = payload_of(target, lal_ids, graph)};
}

std::string serialize_audience_parameter_payloads(const AudienceParameterPayloads& payloads) {
  return json::write(payloads);
}

}  // namespace tessel::kd_media
