/*
 * Turns request JSON into the variant whose index selects the kind's table row, and anchors the
 * destruction of its bodies.
 */
#include "tessel/lookalike_media/documents/request.hpp"

#include "tessel/json/json.hpp"
#include "tessel/lookalike_media/documents/compiled_documents.hpp"

namespace tessel::lookalike_media {

LookalikeMediaRequest::~LookalikeMediaRequest() = default;

LookalikeMediaRequest deserialize_request(std::string_view json) { return json::read<LookalikeMediaRequest>(json); }

}  // namespace tessel::lookalike_media
