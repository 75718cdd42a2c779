#pragma once

#include "tessel/data_science/shared/documents.hpp"

namespace tessel::data_science {

// The room at the latest version (the last row of versions.def), converted one version step
// at a time; static rooms stay static, interactive rooms keep their commits in order. A room
// of the latest version comes back unchanged. Cannot fail.
DataScienceDataRoom upgrade_data_science_data_room_to_latest_versioned(DataScienceDataRoom room);

}  // namespace tessel::data_science
