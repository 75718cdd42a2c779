#pragma once

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tessel/error.hpp"
#include "tessel/kd_media/audience/audience.hpp"

// The reference graph of an audience list: what a target audience is built from. Failures
// are CompileErrors naming the audience concerned.
namespace tessel::kd_media {

// Audience ids, in byte order.
using AudienceIds = std::set<std::string, std::less<>>;

// Every audience of the list by its id; of several with one id, the last one.
using AudienceIndex = std::unordered_map<std::string_view, const Audience*>;
AudienceIndex index_audiences_by_id(std::span<const Audience> audiences);

// "Audience with id '...' not found".
CompileError audience_not_found(std::string_view id);

// The ids of the audiences `target` depends on, directly or through others, without the
// target itself. The walk neither collects nor goes below an id of `stop_ids`, and needs no
// audience for "ALL_PUBLISHER_USERS". Every reference reachable from an audience that no
// audience refers to must resolve, whatever the target.
AudienceIds find_audience_dependencies(std::string_view target, std::span<const Audience> audiences,
                                       const AudienceIds& stop_ids);

// Whether the target, or an audience it depends on, is a lookalike audience.
bool check_audience_depends_on_lookalike(std::string_view target, std::span<const Audience> audiences);

}  // namespace tessel::kd_media
