/*
 * Turns an audience list into a graph of numbered nodes and walks it depth first to find what a
 * target is built from. The constructor numbers the audiences, resolves their references to nodes,
 * then walks from those nothing refers to, before a target is looked at. That check and
 * dependencies() share walk(), each passing its own rules for entering a reference and for meeting
 * a cycle.
 */
#include "tessel/kd_media/audience/dependencies.hpp"

#include <algorithm>

#include "tessel/util/bounded_text.hpp"

namespace tessel::kd_media {
namespace {

CompileError reference_cycle(std::string_view id) {
  return CompileError("Audience with id '" + util::bounded(id) + "' is part of a reference cycle");
}

}  // namespace

CompileError audience_not_found(std::string_view id) {
  return CompileError("Audience with id '" + util::bounded(id) + "' not found");
}

AudienceGraph::AudienceGraph(std::span<const Audience> audiences) {
  index_.reserve(audiences.size());
  for (const Audience& audience : audiences) {
    // A repeated id keeps the node of its first audience and just swaps the pointer: ids a, b, a
    // give nodes 0 and 1, with node 0 pointing at the third audience. The index key still views
    // the first one's id.
    const auto [entry, added] =
        index_.try_emplace(audience_id(audience), static_cast<std::uint32_t>(audiences_.size()));
    if (added) {
      audiences_.push_back(&audience);
    } else {
      audiences_[entry->second] = &audience;  // the last audience of an id wins
    }
  }
  // The `source_ref` of every lookalike and rule-based audience of the list, replaced ones
  // included, marks an audience that something refers to; combinators do not count.
  std::vector<bool> referenced(audiences_.size(), false);
  for (const Audience& audience : audiences) {
    const std::vector<std::string_view> references = audience_references(audience);
    if (references.empty()) continue;
    // audience_references puts `source_ref` first, so front() leaves the combinators out. An
    // unresolved id gives `missing`, which the size test turns away.
    if (const std::uint32_t node = node_of(references.front()); node < audiences_.size()) referenced[node] = true;
  }
  first_reference_.reserve(audiences_.size() + 1);
  // References lie in one flat list, node after node. With 1, 0 and 2 references, first_reference_
  // becomes 0, 1, 1, 3, so node 2 owns entries 1 and 2; the closing entry spares the last node a
  // special case.
  for (const Audience* audience : audiences_) {
    first_reference_.push_back(static_cast<std::uint32_t>(references_.size()));
    for (std::string_view id : audience_references(*audience)) {
      references_.push_back({id, id == all_publisher_users ? publisher_users : node_of(id)});
    }
  }
  first_reference_.push_back(static_cast<std::uint32_t>(references_.size()));

  // Every reference reachable from an audience that nothing refers to must resolve.
  std::vector<Visit> visits(audiences_.size(), Visit::none);
  std::vector<Frame> path;
  const auto enter = [&](const Reference& reference, bool) {
    if (reference.node == publisher_users) return false;
    if (reference.node == missing) throw audience_not_found(reference.id);
    return true;
  };
  // A cycle is kept, not thrown, so that dependencies() can report trouble on the target's own
  // path first.
  const auto on_cycle = [&](std::string_view id) {
    if (!cycle_) cycle_ = id;
  };
  for (const Audience& audience : audiences) {
    const std::string& id = audience_id(audience);
    const std::uint32_t node = index_.find(id)->second;
    if (!referenced[node])
      walk({id, id == all_publisher_users ? publisher_users : node}, visits, path, enter, on_cycle);
  }
}

std::uint32_t AudienceGraph::node_of(std::string_view id) const {
  const auto found = index_.find(id);
  return found == index_.end() ? missing : found->second;
}

const Audience* AudienceGraph::find(std::string_view id) const {
  const std::uint32_t node = node_of(id);
  return node == missing ? nullptr : audiences_[node];
}

std::span<const AudienceGraph::Reference> AudienceGraph::references_of(std::uint32_t node) const {
  return std::span(references_).subspan(first_reference_[node], first_reference_[node + 1] - first_reference_[node]);
}

template <class Enter, class OnCycle>
void AudienceGraph::walk(const Reference& start, std::vector<Visit>& visits, std::vector<Frame>& path, Enter enter,
                         OnCycle on_cycle) const {
  // `enter` must throw or return false for `missing` and `publisher_users`: both lie outside
  // visits, which is indexed right after it.
  const auto descend = [&](const Reference& reference, bool is_start) {
    if (!enter(reference, is_start)) return;
    Visit& visit = visits[reference.node];
    // With a referring to b and c, and both of them to d, the second way to d finds it done and is
    // skipped. If d referred back to a, it would find a still open, which is a cycle.
    if (visit != Visit::none) {
      if (visit == Visit::open) on_cycle(reference.id);
      return;
    }
    visit = Visit::open;
    path.push_back({reference.node, first_reference_[reference.node]});
  };
  descend(start, true);
  while (!path.empty()) {
    Frame& top = path.back();
    if (top.next < first_reference_[top.node + 1]) {
      // `next` moves on before the call, since descend may grow path and leave top dangling.
      descend(references_[top.next++], false);
    } else {
      visits[top.node] = Visit::done;
      path.pop_back();
    }
  }
}

AudienceIds AudienceGraph::dependencies(std::string_view target, const AudienceIds& stop_ids) const {
  const Reference start{target, target == all_publisher_users ? publisher_users : node_of(target)};
  std::vector<bool> stops(audiences_.size(), false);
  for (const std::string& id : stop_ids) {
    if (const std::uint32_t node = node_of(id); node < audiences_.size()) stops[node] = true;
  }
  std::vector<bool> collected(audiences_.size(), false);
  std::vector<std::string_view> ids;
  std::vector<Visit> visits(audiences_.size(), Visit::none);
  std::vector<Frame> path;
  const auto enter = [&](const Reference& reference, bool is_target) {
    if (reference.node == publisher_users) return false;
    if (reference.node == missing) throw audience_not_found(reference.id);
    // Tested before walk looks at visits, so a way back to the target gets this message; on_cycle
    // is left with loops below it, such as b to c to b.
    if (!is_target && reference.node == start.node) {
      throw CompileError("Node with id '" + util::bounded(target) + "' cannot be referenced");
    }
    if (stops[reference.node]) return false;
    if (!collected[reference.node]) {
      collected[reference.node] = true;
      if (!is_target) ids.push_back(reference.id);
    }
    return true;
  };
  walk(start, visits, path, enter, [](std::string_view id) { throw reference_cycle(id); });
  if (cycle_) throw reference_cycle(*cycle_);
  std::ranges::sort(ids);
  AudienceIds sorted;
  for (std::string_view id : ids) sorted.emplace_hint(sorted.end(), id);
  return sorted;
}

AudienceIds find_audience_dependencies(std::string_view target, std::span<const Audience> audiences,
                                       const AudienceIds& stop_ids) {
  return AudienceGraph(audiences).dependencies(target, stop_ids);
}

bool check_audience_depends_on_lookalike(std::string_view target, std::span<const Audience> audiences) {
  const AudienceGraph graph(audiences);
  AudienceIds ids = graph.dependencies(target, {});
  ids.emplace(target);
  for (const std::string& id : ids) {
    const Audience* audience = graph.find(id);
    // Reached when the target is "ALL_PUBLISHER_USERS" and the list has no such audience: the walk
    // accepts that id unresolved, while it has resolved the others.
    if (audience == nullptr) throw CompileError("Audience with id '" + util::bounded(id) + "' does not exist");
    if (is_lookalike_audience(*audience)) return true;
  }
  return false;
}

}  // namespace tessel::kd_media
