#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "tessel/data_science/node_compiler/node_compiler.hpp"
#include "tessel/feature/element_ids.hpp"

// The ids of the elements that a room's configuration or a commit makes, recorded with what
// made them, so that no two of them share an id (feature::ElementIds).
namespace tessel::data_science {

// The ids of a run of elements, as a range of texts.
struct ElementIdTexts {
  struct Iterator {
    const messages::ConfigurationElement* element;
    const std::string& operator*() const { return element->id; }
    Iterator& operator++() {
      ++element;
      return *this;
    }
    bool operator==(const Iterator&) const = default;
  };
  std::span<const messages::ConfigurationElement> elements;
  std::size_t size() const { return elements.size(); }
  Iterator begin() const { return {elements.data()}; }
  Iterator end() const { return {elements.data() + elements.size()}; }
};

// The ids of the elements of `elements` from the one at `before` on.
inline ElementIdTexts ids_from(const Elements& elements, std::size_t before) {
  return {std::span(elements).subspan(before)};
}

// Records the ids of `elements` from the one at `before` on, made from `source`.
inline void record_elements(feature::ElementIds& ids, const Elements& elements, std::size_t before,
                            feature::ElementSource source) {
  ids.add_all(ids_from(elements, before), source);
}

// The same for the elements that `node` made; those of the Snowflake imports' environment,
// which every import appends again, are that environment's. Inline in the loop over a room's nodes, which records a
// run of ids for each.
template <int F>
[[gnu::always_inline]] inline void record_node_elements(feature::ElementIds& ids, const Elements& elements,
                                                        std::size_t before, const Node<F>& node) {
  const auto made = ids_from(elements, before);
  const auto environment = [&](const std::string& id) { return is_snowflake_environment_element(node, id); };
  if (std::ranges::none_of(made.elements, environment, &messages::ConfigurationElement::id)) {
    ids.add_all(made, {"node", node.id});
    return;
  }
  for (const std::string& id : made) {
    if (environment(id)) {
      ids.add_shared(id, {"Snowflake imports' environment", std::nullopt});
    } else {
      ids.add(id, {"node", node.id});
    }
  }
}

}  // namespace tessel::data_science
