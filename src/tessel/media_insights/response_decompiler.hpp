#pragma once

#include <string>
#include <string_view>

#include "tessel/media_insights/dcr.hpp"

namespace tessel::messages {
struct DataRoom;
struct RetrieveDataRoomResponse;
}  // namespace tessel::messages

// The response decompiler: the driver's answer to a media insights request becomes the JSON
// answer {"<kind>": {...}}, the kind's key of the request table.
namespace tessel::media_insights {

// The compile step that the retrieval check recompiles the stored definition with.
using DcrCompile = messages::DataRoom (*)(const MediaInsightsDcr&);

// The stored definition of a retrieved room, read and recompiled with `compile`; throws the
// reader's or the compile step's error, or a CompileError with both rooms' pretty debug
// texts when the recompiled room differs from the returned one.
MediaInsightsDcr verify_retrieved_room(const messages::RetrieveDataRoomResponse& response, DcrCompile compile);

// Reads the request, then decodes `gcg_response_serialized` as a length-delimited
// GcgResponse, and returns the answer's JSON text.
std::string decompile_media_insights_response(std::string_view input, std::string_view gcg_response_serialized);

}  // namespace tessel::media_insights
