/*
 * Reads a request text into the variant, and holds the one compiled destructor for all its body
 * types.
 */
#include "tessel/kd_media/documents/request.hpp"

#include "tessel/json/json.hpp"
#include "tessel/kd_media/documents/compiled_documents.hpp"

namespace tessel::kd_media {

KdMediaRequest::~KdMediaRequest() = default;

KdMediaRequest deserialize_kd_media_request(std::string_view json) { return json::read<KdMediaRequest>(json); }

}  // namespace tessel::kd_media
