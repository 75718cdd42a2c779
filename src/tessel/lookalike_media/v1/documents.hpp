#pragma once

#include "tessel/lookalike_media/v0/documents.hpp"

namespace tessel::lookalike_media {

using LookalikeMediaDataRoomV1 = LookalikeMediaDataRoom<1>;

}  // namespace tessel::lookalike_media
