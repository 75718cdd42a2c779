#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tessel/error.hpp"
#include "tessel/kd_media/audience/audience.hpp"
#include "tessel/util/keyed_hash.hpp"

// The reference graph of an audience list: what a target audience is built from. Failures
// are CompileErrors naming the audience concerned.
namespace tessel::kd_media {

// Audience ids, in byte order.
using AudienceIds = std::set<std::string, std::less<>>;

// "Audience with id '...' not found".
CompileError audience_not_found(std::string_view id);

// The audiences of a list by id (of several with one id, the last one), with every reference
// resolved once, so that walks go from audience to audience without looking ids up. Made
// from the list, it checks that every reference reachable from an audience that no audience
// refers to resolves, whatever the target. It refers to the audiences, which must outlive it.
class AudienceGraph {
 public:
  explicit AudienceGraph(std::span<const Audience> audiences);

  // The audience of `id`, or null.
  const Audience* find(std::string_view id) const;

  // The ids of the audiences `target` depends on, directly or through others, without the
  // target itself. The walk neither collects nor goes below an id of `stop_ids`, and needs no
  // audience for "ALL_PUBLISHER_USERS". A cycle anywhere in the list is reported after the
  // target's own walk.
  AudienceIds dependencies(std::string_view target, const AudienceIds& stop_ids) const;

 private:
  static constexpr std::uint32_t missing = UINT32_MAX;              // a reference to no audience
  static constexpr std::uint32_t publisher_users = UINT32_MAX - 1;  // "ALL_PUBLISHER_USERS"
  struct Reference {
    std::string_view id;
    std::uint32_t node;  // or `missing` or `publisher_users`
  };
  enum class Visit : std::uint8_t { none, open, done };
  struct Frame {
    std::uint32_t node;
    std::uint32_t next;  // in `references_`
  };

  std::uint32_t node_of(std::string_view id) const;
  std::span<const Reference> references_of(std::uint32_t node) const;
  // Walks depth first from `start`, following references in list order, without recursion.
  // `enter(reference, is_start)` makes a walk's checks on one reference and returns whether to
  // go below it. An audience the walk has completed is not walked again; one met again while
  // it is still open closes a cycle, which goes to `on_cycle(id)` and is not followed.
  template <class Enter, class OnCycle>
  void walk(const Reference& start, std::vector<Visit>& visits, std::vector<Frame>& path, Enter enter,
            OnCycle on_cycle) const;

  std::unordered_map<std::string_view, std::uint32_t, util::KeyedHash> index_;
  std::vector<const Audience*> audiences_;      // by node
  std::vector<std::uint32_t> first_reference_;  // by node, and one past the last
  std::vector<Reference> references_;
  std::optional<std::string_view> cycle_;  // where the first cycle the list check met closes
};

// The dependencies of `target` in the graph of `audiences` (AudienceGraph::dependencies).
AudienceIds find_audience_dependencies(std::string_view target, std::span<const Audience> audiences,
                                       const AudienceIds& stop_ids);

// Whether the target, or an audience it depends on, is a lookalike audience.
bool check_audience_depends_on_lookalike(std::string_view target, std::span<const Audience> audiences);

}  // namespace tessel::kd_media
