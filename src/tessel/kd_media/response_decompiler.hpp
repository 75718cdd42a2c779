#pragma once

#include <string>
#include <string_view>

#include "tessel/kd_media/dcr.hpp"

namespace tessel::messages {
struct RetrieveDataRoomResponse;
}  // namespace tessel::messages

// The response decompiler: the driver's answer to a KD media request becomes the JSON answer
// of the request's kind.
namespace tessel::kd_media {

// The stored definition of a retrieved room, read and recompiled by its compute version;
// throws the reader's or the compile step's error, or a CompileError with both rooms' pretty
// debug texts when the recompiled room differs from the returned one.
KdMediaDcr verify_retrieved_room(const messages::RetrieveDataRoomResponse& response);

// Reads the request, then decodes `gcg_response_serialized` as a length-delimited
// GcgResponse, and returns the answer's JSON text.
std::string decompile_kd_media_response(std::string_view input, std::string_view gcg_response_serialized);

}  // namespace tessel::kd_media
