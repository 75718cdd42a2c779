#pragma once

#include <string>
#include <vector>

namespace tessel::data_science {

// The rooms the module compiles at import, so that the first compile of a process finds the library's code mapped
// and warm and runs about as fast as the later ones: it runs nearly the same instructions, but a first compile in a
// fresh process took several times as long.

// The newest version of each node family, oldest first: the engine is compiled once per node family, so compiling
// a room of each runs all of them.
std::vector<int> warm_up_versions();

// A small room of `version` with the commonest nodes: a validated table, a SQL computation reading it, its owner
// and its analyst (one text for every family, which each version reads as far as it knows its keys).
std::string warm_up_room(int version);

}  // namespace tessel::data_science
