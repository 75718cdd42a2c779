/*
 * Compares the v0 and v1 room descriptions field by field, then resolves script names through each
 * version's folder list to confirm where the two part ways.
 */
#include <gtest/gtest.h>

#include <string>

#include "tessel/kd_media/v1/room_version.hpp"
#include "tessel/media/room_graph.hpp"

namespace {

using namespace tessel;

// v1 differs from v0 in its package edition and in the four user list downloads' scripts only.
TEST(KdMediaV1Room, TheEditionAndTheFourDownloadScriptsDiffer) {
  const kd_media::KdMediaRoomVersion& v0 = kd_media::kd_media_room_v0;
  const kd_media::KdMediaRoomVersion& v1 = kd_media::kd_media_room_v1;
  EXPECT_EQ(v0.package_edition, "kd_media_v0");
  EXPECT_EQ(v1.package_edition, "kd_media_v1");
  EXPECT_EQ(v1.computations, v0.computations);
  EXPECT_EQ(v1.grants, v0.grants);
  EXPECT_EQ(v1.audiences_validation_version, v0.audiences_validation_version);
  EXPECT_EQ(v1.audiences_validation_flags, v0.audiences_validation_flags);
  const std::string downloads[] = {"get_audience_user_list_for_publisher", "get_audience_user_list_for_publisher_lal",
                                   "get_audience_user_list_for_advertiser", "get_audience_user_list_for_advertiser_lal"};
  // The expected path is written out, not compared with v0, so it proves that the v1 folder wins
  // the lookup for these four names.
  for (const std::string& script : downloads) {
    EXPECT_EQ(media::script_path_in_folders(v1.script_folders, script), "kd_media/v1/" + script + ".py");
  }
  // A sample of other scripts must resolve to the same path in both versions. A file of the same
  // name added to the v1 folder would change that path and fail here.
  for (const std::string script : {"create_audience_user_list", "ingest_matching", "compute_insights",
                                   "get_audiences_for_publisher", "estimate_audience_size_for_publisher"}) {
    EXPECT_EQ(media::script_path_in_folders(v1.script_folders, script),
              media::script_path_in_folders(v0.script_folders, script));
  }
}

}  // namespace
