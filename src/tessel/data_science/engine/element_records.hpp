#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "tessel/data_science/node_compiler/node_compiler.hpp"
#include "tessel/feature/element_ids.hpp"

// The ids of the elements that a room's configuration or a commit makes, recorded with what
// made them, so that no two of them share an id (feature::ElementIds).
namespace tessel::data_science {

// Records the ids of `elements` from the one at `before` on, made from `source`.
inline void record_elements(feature::ElementIds& ids, const Elements& elements, std::size_t before,
                            feature::ElementSource source) {
  for (std::size_t i = before; i < elements.size(); ++i) ids.add(elements[i].id, source);
}

// The same for the elements that `node` made; those of the Snowflake imports' environment,
// which every import appends again, are that environment's.
template <int F>
void record_node_elements(feature::ElementIds& ids, const Elements& elements, std::size_t before, const Node<F>& node) {
  for (std::size_t i = before; i < elements.size(); ++i) {
    const std::string& id = elements[i].id;
    if (is_snowflake_environment_element(node, id)) {
      ids.add_shared(id, {"Snowflake imports' environment", std::nullopt});
    } else {
      ids.add(id, {"node", node.id});
    }
  }
}

}  // namespace tessel::data_science
