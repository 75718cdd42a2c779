/*
 * Turns a compute record of v2 to v7 into a data room. A macro writes one explicit specialization
 * per version, and each passes its number on as an ordinary argument to one function. That
 * function looks up the version's table row and package archive, then hands the media frame a
 * callback that fills the room's context with nodes.
 */
#include "tessel/feature/media_features.hpp"
#include "tessel/feature/package_archive.hpp"
#include "tessel/kd_media/data_room/compile.hpp"
#include "tessel/kd_media/v2/node_graph.hpp"
#include "tessel/media/participants.hpp"
#include "tessel/media/room_frame.hpp"

// The compile entries of the second generation: the media room frame over one node graph, the
// version's row choosing what differs.
namespace tessel::kd_media {
namespace {

messages::DataRoom compile_second_generation_room(const media::ComputeFieldsWithDataPartners& compute,
                                                  const std::vector<std::string>& features, int version_number) {
  // The table starts at version 2, so version 5 reads index 5 - 2 = 3: validation generator 10 and
  // edition "kd_media_v5". Callers must pass 2 to 7.
  const KdMediaSecondGenerationVersion& version = second_generation_version(version_number);
  const std::string_view archive = feature::package_archive(version.package_edition);
  const media::MediaRoomFrame frame{.data_partners = feature::has_enable_data_partner_feature(features),
                                    .model_quality_email = media::model_quality_email,
                                    .container_resource_settings = false,
                                    .config_node = "config.json"};
  return media::compile_media_room(compute, compute.data_partner_emails, features, frame,
                                   [&](media::RoomContext& context) {
                                     // Captures version and archive by reference, so the callback
                                     // is valid only while this call runs.
                                     build_second_generation_node_graph(context, version, archive);
                                   });
}

}  // namespace

// A further version needs its own line below as well as a row in the table.
#define TESSEL_KD_MEDIA_SECOND_GENERATION_ENTRY(V)                                                             \
  template <>                                                                                                  \
  messages::DataRoom compile_kd_media_compute<V>(const KdMediaComputeRecord<V>& compute,                       \
                                                 const std::vector<std::string>& features,                     \
                                                 const feature::ConsumerRequirements&) {                       \
    return compile_second_generation_room(compute, features, V);                                               \
  }
TESSEL_KD_MEDIA_SECOND_GENERATION_ENTRY(2)
TESSEL_KD_MEDIA_SECOND_GENERATION_ENTRY(3)
TESSEL_KD_MEDIA_SECOND_GENERATION_ENTRY(4)
TESSEL_KD_MEDIA_SECOND_GENERATION_ENTRY(5)
TESSEL_KD_MEDIA_SECOND_GENERATION_ENTRY(6)
TESSEL_KD_MEDIA_SECOND_GENERATION_ENTRY(7)
#undef TESSEL_KD_MEDIA_SECOND_GENERATION_ENTRY

}  // namespace tessel::kd_media
