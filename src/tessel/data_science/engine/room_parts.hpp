#pragma once

#include "tessel/feature/room_elements.hpp"

// The parts of a compiled room that every version builds alike, as every family builds them.
namespace tessel::data_science {

using feature::authentication_method_element;
using feature::governance_protocol;

}  // namespace tessel::data_science
