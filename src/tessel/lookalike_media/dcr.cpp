#include "tessel/lookalike_media/dcr.hpp"

#include "tessel/json/json.hpp"
#include "tessel/lookalike_media/documents/compiled_documents.hpp"

namespace tessel::lookalike_media {

LookalikeMediaDcr deserialize_dcr_json(std::string_view json) { return json::read<LookalikeMediaDcr>(json); }

CreateLookalikeMediaDcr deserialize_create_dcr(std::string_view json) {
  return json::read<CreateLookalikeMediaDcr>(json);
}

std::string serialize_dcr_json(const LookalikeMediaDcr& dcr) { return json::write(dcr); }

}  // namespace tessel::lookalike_media
