// The frame's user permissions: made last, one per address of each group in group and list order, and written by
// the compile functions straight from their groups' parts into the very bytes of the whole room's encoding.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../support/recorded_storage.hpp"
#include "tessel/error.hpp"
#include "tessel/feature/compute_permissions.hpp"
#include "tessel/media/room_frame.hpp"
#include "tessel/proto/encode_into.hpp"
#include "tessel/proto/storage.hpp"

namespace tessel::media {
namespace {

ComputeFields compute() {
  ComputeFields fields;
  fields.id = "room";
  fields.name = "Room";
  fields.main_publisher_email = "p@x";
  fields.main_advertiser_email = "a@x";
  fields.publisher_emails = {"p@x", "a very long publisher address@example.com"};
  fields.advertiser_emails = {"a@x"};
  fields.observer_emails = {};
  fields.agency_emails = {"g1@x", "g2@x", "g3@x"};
  fields.driver_enclave_specification.id = "driver";
  fields.python_enclave_specification.id = "python";
  return fields;
}

MediaRoom compiled(const ComputeFields& fields, const std::optional<std::vector<std::string>>& data_partners) {
  const std::vector<std::string> features;
  const MediaRoomFrame frame{.data_partners = true, .model_quality_email = "mq@x"};
  RoomContext context = media_room_context(fields, features, frame);
  context.elements.push_back({.id = "node"});
  context.permissions.publisher = {feature::new_execute_compute_permission("node"),
                                   feature::new_leaf_crud_permission("dataset")};
  context.permissions.agency = {feature::new_retrieve_compute_result_permission("node")};
  context.permissions.data_partner = {feature::new_leaf_crud_permission("dataset")};
  context.permissions.model_quality = {feature::new_execute_compute_permission("node")};
  return finish_media_room(context, data_partners, frame);
}

TEST(MediaRoomFrame, TheUserPermissionsFollowTheOtherElementsGroupByGroup) {
  const ComputeFields fields = compute();
  const messages::DataRoom room = whole_data_room(compiled(fields, std::vector<std::string>{"d@x"}));
  std::vector<std::string> ids;
  for (const messages::ConfigurationElement& element : room.initial_configuration->elements) ids.push_back(element.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"node", "permission_advertiser_a@x", "permission_publisher_p@x",
                                           "permission_publisher_a very long publisher address@example.com",
                                           "permission_agency_g1@x", "permission_agency_g2@x", "permission_agency_g3@x",
                                           "permission_data_partner_d@x", "permission_quarlex_mq@x"}));
  try {
    compiled(fields, std::nullopt);
    ADD_FAILURE() << "compiled without the data partners' addresses";
  } catch (const CompileError& error) {
    EXPECT_EQ(error.message(), "Data partner emails not provided");
  }
}

// The room is written into storage made once and never grown, for exactly the room's size when it is large (a small
// room's takes at least 4 KiB and is cut at the end): with no data partners, two, and 2,000, whose user permissions
// take some 160 kB.
TEST(MediaRoomFrame, TheWrittenRoomIsTheWholeRoomsEncoding) {
  const ComputeFields fields = compute();
  std::vector<std::string> many;
  for (int i = 0; i < 2000; ++i) many.push_back("d" + std::to_string(i) + "@x");
  for (const std::vector<std::string>& data_partners : {std::vector<std::string>{}, {"d1@x", "d2@x"}, many}) {
    SCOPED_TRACE(testing::Message() << data_partners.size() << " data partners");
    test::RecordedStorage written;
    encode_media_room(compiled(fields, data_partners), written);
    proto::StringStorage whole;
    proto::encode_length_delimited(whole_data_room(compiled(fields, data_partners)), whole);
    EXPECT_EQ(written.inner.bytes, whole.bytes);
    ASSERT_EQ(written.sizes.size(), 2u);
    EXPECT_EQ(written.sizes[1], whole.bytes.size());
    if (data_partners.size() > 2) {
      EXPECT_EQ(written.sizes[0], written.sizes[1]);
    }
  }
}

}  // namespace
}  // namespace tessel::media
