#pragma once

#include <string_view>

namespace tessel::data_science {

// A small room of the newest version with the commonest nodes: a validated table, a SQL computation reading it,
// its owner and its analyst.
extern const std::string_view warm_up_room;

// Compiles warm_up_room once and lets the result go. The module does it at import, so that the first compile of a
// process finds the library's code mapped and warm and runs about as fast as the later ones: it runs nearly the
// same instructions, but a first compile in a fresh process took several times as long. Any failure (a build
// without the room's version) leaves it at that.
void warm_up() noexcept;

}  // namespace tessel::data_science
