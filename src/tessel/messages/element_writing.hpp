#pragma once

#include <cstddef>
#include <optional>

#include "tessel/messages/configuration_element.hpp"

// The compute node elements that make up most of a room (a branch or a leaf, without rate limiting), encoded front
// to back straight from their fields: the bytes the codec writes for them, without its walk over the field tables.
namespace tessel::messages {

// The body lengths of such an element: the element's, its compute node's and the node's branch or leaf's.
struct DirectElementLengths {
  std::size_t element = 0;
  std::size_t node = 0;
  std::size_t kind = 0;
};

// The lengths of `element` when it is written directly, else nothing (the codec writes it).
std::optional<DirectElementLengths> direct_element_lengths(const ConfigurationElement& element);

// Writes the body of `element`, of the lengths direct_element_lengths gave, at `at`; returns its end.
char* write_element_directly(char* at, const ConfigurationElement& element, const DirectElementLengths& lengths);

}  // namespace tessel::messages
