#include <vector>

#include "tessel/lookalike_media/room/room_version.hpp"
#include "tessel/media/room_grants.hpp"
#include "tessel/validation/node_names.hpp"

namespace tessel::lookalike_media {

using media::execute_permission;
using media::grant;
using media::leaf_permission;
using media::result_permission;

std::vector<media::RolePermissionGrant> lookalike_media_grants(const LookalikeMediaRoomVersion& version) {
  const std::string report = validation::format_validation_report_node_id("audiences");
  std::vector<media::RolePermissionGrant> grants{
      grant({messages::RetrieveDataRoomPermission{}}, "apog"),
      grant({messages::RetrievePublishedDatasetsPermission{}}, "apog"),
      grant({messages::UpdateDataRoomStatusPermission{}}, "apg"),
      grant(execute_permission("consentless_overlap_insights"), "apog"),
      grant(result_permission("consentless_overlap_insights"), "apog"),
      grant(execute_permission("compute_audience_sizes"), version.audience_sizes_runners),
      grant(result_permission("compute_audience_sizes"), "ag"),
      grant(execute_permission("modelled_audience_insights"), "ag"),
      grant(result_permission("modelled_audience_insights"), "ag"),
      grant(execute_permission("view_activated_audiences"), "ag"),
      grant(result_permission("view_activated_audiences"), "ag"),
      grant(execute_permission("modelled_audience_insights_view"), "p"),
      grant(result_permission("modelled_audience_insights_view"), "p"),
      grant(execute_permission("get_lookalike_audience"), "p"),
      grant(result_permission("get_lookalike_audience"), "p"),
      grant(execute_permission("view_published_activated_audiences"), "p"),
      grant(result_permission("view_published_activated_audiences"), "p"),
      grant(leaf_permission("activated_audiences.json"), version.activated_audiences_editors),
      grant(leaf_permission("audiences"), "a"),
      grant(execute_permission(report), "a"),
      grant(result_permission(report), "a"),
      grant(leaf_permission("matching"), "p"),
      grant(leaf_permission("segments"), "p"),
      grant(leaf_permission("demographics"), "p"),
      grant(leaf_permission("embeddings"), "p")};
  if (version.switches.has(RoomSwitch::SeparateAudiencesIngestion)) {
    grants.push_back(grant(execute_permission("ingest_audiences_report"), "ag"));
    grants.push_back(grant(result_permission("ingest_audiences_report"), "ag"));
  }
  return grants;
}

}  // namespace tessel::lookalike_media
