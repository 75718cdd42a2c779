#pragma once

#include "tessel/lookalike_media/v0/documents.hpp"

namespace tessel::lookalike_media {

using LookalikeMediaDataRoomV2 = LookalikeMediaDataRoom<2>;

}  // namespace tessel::lookalike_media
