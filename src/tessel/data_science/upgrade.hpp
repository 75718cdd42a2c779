#pragma once

#include "tessel/data_science/documents.hpp"

namespace tessel::data_science {

// The room at the latest version (the last row of versions.def), converted one version step
// at a time; static rooms stay static, interactive rooms keep their commits (ids, names and
// order) and get the history pins of the upgraded history. A room of the latest version comes
// back unchanged. A room that compiles in its version comes back compiling in the latest one:
// where it would not, CompileError "The room does not compile once upgraded to v16: " and the
// compile's text. A room that does not compile in its version is converted as it is.
DataScienceDataRoom upgrade_data_science_data_room_to_latest_versioned(DataScienceDataRoom room);

}  // namespace tessel::data_science
