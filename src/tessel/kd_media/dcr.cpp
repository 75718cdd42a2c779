#include "tessel/kd_media/dcr.hpp"

#include "tessel/json/json.hpp"
#include "tessel/kd_media/documents/compiled_documents.hpp"

namespace tessel::kd_media {

KdMediaDcrInner::~KdMediaDcrInner() = default;

KdMediaDcr deserialize_kd_media_dcr_json(std::string_view json) { return json::read<KdMediaDcr>(json); }

CreateKdMedia deserialize_create_kd_media_json(std::string_view json) { return json::read<CreateKdMedia>(json); }

std::string serialize_kd_media_dcr_json(const KdMediaDcr& dcr) { return json::write(dcr); }

}  // namespace tessel::kd_media
