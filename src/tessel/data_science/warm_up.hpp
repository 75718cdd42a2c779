#pragma once

#include <string>
#include <vector>

namespace tessel::data_science {

// The rooms the module compiles at import, so that the first compile of a process finds the library's code mapped
// and warm and runs about as fast as the later ones: it runs nearly the same instructions, but a first compile in a
// fresh process took several times as long.
//
// One small room of every document version, oldest first: the engine is compiled once per node family, but reading a
// definition and writing its echo once per version. Then a larger room of the latest version, so that the heap has
// grown to what a room of a few dozen tables needs (a first compile that grows the heap pays a page fault for each
// new page it touches, and a fault takes microseconds), and so that the size hints that a first compile starts from
// (each the size of the last result of its kind) are those of 16 tables, not of one: a first compile of ten tables
// ran 26,000 instructions more than the next one, growing its node list and its room storage, and now runs 12,000.
std::vector<std::string> warm_up_rooms();

// A room of `version` with the commonest nodes: `tables` validated tables, a SQL computation reading each, their
// owner and their analyst (one text for every family, which each version reads as far as it knows its keys).
std::string warm_up_room(int version, int tables);

}  // namespace tessel::data_science
