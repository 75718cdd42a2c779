#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessel::python {

// A document the module compiles at import and the function it goes through.
struct WarmUpCall {
  std::string_view function;
  std::string document;
};

// One small document of the latest version of the media insights, lookalike media (its whole-room versions) and KD
// media families, then the data science rooms (data_science::warm_up_rooms), then one of every data lab compute
// version: a compile runs through code that a first call would otherwise find cold (data lab and media compiles are
// short, so a first call of a fresh process took four to twelve times a later one).
std::vector<WarmUpCall> warm_up_calls();

}  // namespace tessel::python
