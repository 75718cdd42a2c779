#include "tessel/kd_media/audience/dependencies.hpp"

#include <optional>
#include <unordered_set>
#include <vector>
#include "tessel/util/bounded_text.hpp"

namespace tessel::kd_media {
namespace {

struct AudienceNode {
  std::vector<std::string_view> references;
};

struct AudienceGraph {
  // The last audience of an id wins.
  std::unordered_map<std::string_view, AudienceNode> nodes;
  // The `source_ref` of every lookalike and rule-based audience of the list, replaced ones
  // included; combinators do not count.
  std::unordered_set<std::string_view> referenced_ids;
};

AudienceGraph build_audience_graph(std::span<const Audience> audiences) {
  AudienceGraph graph;
  for (const Audience& audience : audiences) {
    std::vector<std::string_view> references = audience_references(audience);
    // A lookalike or rule-based audience's first reference is its `source_ref`.
    if (!references.empty()) graph.referenced_ids.insert(references.front());
    graph.nodes.insert_or_assign(audience_id(audience), AudienceNode{std::move(references)});
  }
  return graph;
}

const AudienceNode& find_node(const AudienceGraph& graph, std::string_view id) {
  const auto node = graph.nodes.find(id);
  if (node == graph.nodes.end()) throw audience_not_found(id);
  return node->second;
}

CompileError reference_cycle(std::string_view id) {
  return CompileError("Audience with id '" + util::bounded(id) + "' is part of a reference cycle");
}

enum class Visit { open, done };
using Visits = std::unordered_map<std::string_view, Visit>;

// Walks depth first from `start`, following references in list order, without recursion.
// `enter(id, is_start)` makes a walk's checks on one reference and returns the node to go
// below, or null to stop there. An audience the walk has completed is not walked again (its
// references were all checked); one met again while it is still open closes a cycle, which
// goes to `on_cycle(id)` and is not followed.
template <class Enter, class OnCycle>
void walk_references(std::string_view start, Visits& visits, Enter enter, OnCycle on_cycle) {
  struct Frame {
    std::string_view id;
    const std::vector<std::string_view>* references;
    std::size_t next = 0;
  };
  std::vector<Frame> path;
  const auto descend = [&](std::string_view id, bool is_start) {
    const AudienceNode* node = enter(id, is_start);
    if (node == nullptr) return;
    const auto [visit, fresh] = visits.try_emplace(id, Visit::open);
    if (!fresh) {
      if (visit->second == Visit::open) on_cycle(id);
      return;
    }
    path.push_back({id, &node->references});
  };
  descend(start, true);
  while (!path.empty()) {
    Frame& top = path.back();
    if (top.next < top.references->size()) {
      const std::string_view reference = (*top.references)[top.next++];
      descend(reference, false);
    } else {
      visits[top.id] = Visit::done;
      path.pop_back();
    }
  }
}

// Checks that every reference reachable from an audience that nothing refers to resolves.
// Returns the id at which the first cycle met closes, if any.
std::optional<std::string_view> link_audience_references(const AudienceGraph& graph,
                                                         std::span<const Audience> audiences) {
  std::optional<std::string_view> cycle;
  Visits visits;
  const auto enter = [&](std::string_view id, bool) -> const AudienceNode* {
    if (id == all_publisher_users) return nullptr;
    return &find_node(graph, id);
  };
  const auto on_cycle = [&](std::string_view id) {
    if (!cycle) cycle = id;
  };
  for (const Audience& audience : audiences) {
    const std::string& id = audience_id(audience);
    if (!graph.referenced_ids.contains(id)) walk_references(id, visits, enter, on_cycle);
  }
  return cycle;
}

}  // namespace

CompileError audience_not_found(std::string_view id) {
  return CompileError("Audience with id '" + util::bounded(id) + "' not found");
}

AudienceIndex index_audiences_by_id(std::span<const Audience> audiences) {
  AudienceIndex index;
  for (const Audience& audience : audiences) index.insert_or_assign(audience_id(audience), &audience);
  return index;
}

AudienceIds find_audience_dependencies(std::string_view target, std::span<const Audience> audiences,
                                       const AudienceIds& stop_ids) {
  const AudienceGraph graph = build_audience_graph(audiences);
  // A cycle in the list is reported once the target's own walk has had its say, so that a
  // chain returning to the target is reported as such.
  const std::optional<std::string_view> cycle = link_audience_references(graph, audiences);
  AudienceIds collected;
  Visits visits;
  const auto enter = [&](std::string_view id, bool is_target) -> const AudienceNode* {
    if (id == all_publisher_users) return nullptr;
    const AudienceNode& node = find_node(graph, id);
    if (!is_target && id == target) {
      throw CompileError("Node with id '" + util::bounded(target) + "' cannot be referenced");
    }
    if (stop_ids.contains(id)) return nullptr;
    collected.emplace(id);
    return &node;
  };
  walk_references(target, visits, enter, [](std::string_view id) { throw reference_cycle(id); });
  if (cycle) throw reference_cycle(*cycle);
  if (const auto self = collected.find(target); self != collected.end()) collected.erase(self);
  return collected;
}

bool check_audience_depends_on_lookalike(std::string_view target, std::span<const Audience> audiences) {
  const AudienceIndex index = index_audiences_by_id(audiences);
  AudienceIds ids = find_audience_dependencies(target, audiences, {});
  ids.emplace(target);
  for (const std::string& id : ids) {
    const auto audience = index.find(id);
    if (audience == index.end()) throw CompileError("Audience with id '" + util::bounded(id) + "' does not exist");
    if (is_lookalike_audience(*audience->second)) return true;
  }
  return false;
}

}  // namespace tessel::kd_media
