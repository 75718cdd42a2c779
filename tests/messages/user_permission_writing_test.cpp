#include "tessel/messages/user_permission_writing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tessel/messages/data_room_encoder.hpp"
#include "tessel/proto/codec.hpp"

namespace tessel::messages {
namespace {

// A permission of every kind, given as a message and written from the parts of its name, has the codec's bytes: the
// kind as its oneof member, an empty name left out, a permission of no kind empty, lengths of more than one byte.
TEST(UserPermissionWriter, WritesTheBytesOfTheUserPermission) {
  const std::string long_name(200, 'n');
  const Permission unnamed[] = {{RetrieveDataRoomPermission{}},          {RetrieveAuditLogPermission{}},
                                {RetrieveDataRoomStatusPermission{}},    {UpdateDataRoomStatusPermission{}},
                                {RetrievePublishedDatasetsPermission{}}, {DryRunPermission{}},
                                {GenerateMergeSignaturePermission{}},    {ExecuteDevelopmentComputePermission{}},
                                {MergeConfigurationCommitPermission{}},  {CasAuxiliaryStatePermission{}},
                                {ReadAuxiliaryStatePermission{}},        {}};
  for (const std::string& email : {std::string(), std::string("a@x.org"), long_name}) {
    SCOPED_TRACE(email.size());
    UserPermission expected{.email = email, .authentication_method_id = email.empty() ? "" : "authentication_method"};
    UserPermissionWriter writer(email, 4);
    for (const Permission& permission : unnamed) {
      expected.permissions.push_back(permission);
      writer.add(permission);
    }
    expected.permissions.push_back({ExecuteComputePermission{"t_validation"}});
    writer.add_named<ExecuteComputePermission>("t", "_validation");
    expected.permissions.push_back({LeafCrudPermission{"t"}});
    writer.add_named<LeafCrudPermission>("t", "");
    expected.permissions.push_back({RetrieveComputeResultPermission{long_name + "_report"}});
    writer.add_named<RetrieveComputeResultPermission>(long_name, "_report");
    expected.permissions.push_back({RetrieveComputeResultPermission{}});
    writer.add_named<RetrieveComputeResultPermission>("", "");
    expected.permissions.push_back({UpdateDataRoomStatusPermission{}});
    writer.add_unnamed<UpdateDataRoomStatusPermission>();
    expected.permissions.push_back({LeafCrudPermission{"raw"}});
    writer.add(Permission{LeafCrudPermission{"raw"}});
    const std::string written = std::move(writer).finish(expected.authentication_method_id);
    EXPECT_EQ(written, proto::encode(expected));

    // As an element of a room, next to the same element given whole.
    const ConfigurationElement element{.id = "participant_" + email, .element = expected};
    const DataRoom room{.id = "room", .initial_configuration = DataRoomConfiguration{{element, element}}};
    proto::StringStorage storage;
    DataRoomEncoder encoder(storage, DataRoom{.id = "room"});
    encoder.add(element);
    encoder.add_user_permission(element.id, written);
    encoder.finish();
    EXPECT_EQ(storage.bytes, proto::encode_length_delimited(room));
  }
}

}  // namespace
}  // namespace tessel::messages
