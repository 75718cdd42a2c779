#pragma once

#include <string>
#include <vector>

// The features a media insights room's shape depends on, each tested only by the versions that
// know it.
namespace tessel::media_insights {

struct RoomVersion;

struct RoomFeatures {
  bool debug = false;
  bool retargeting = false;
  bool insights = false;
  bool lookalike = false;
  bool rate_limited = false;
  bool model_quality = false;
  bool hide_absolute_values = false;
  bool data_partner = false;         // from v2
  bool advertiser_download = false;  // from v2
  bool exclusion_targeting = false;  // from v3

  // The activation nodes: the audiences the advertiser can activate and their user lists.
  bool activation() const { return lookalike || retargeting || exclusion_targeting; }
  // The activation nodes that read the overlap.
  bool overlap_audiences() const { return retargeting || exclusion_targeting; }
};

RoomFeatures room_features(const std::vector<std::string>& features, const RoomVersion& version);

}  // namespace tessel::media_insights
