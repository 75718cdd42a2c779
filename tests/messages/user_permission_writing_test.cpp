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
TEST(UserPermissionWriting, WritesTheBytesOfTheUserPermission) {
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
    std::vector<PermissionParts> parts;
    for (const Permission& permission : unnamed) {
      expected.permissions.push_back(permission);
      parts.push_back(PermissionParts::of(permission));
    }
    expected.permissions.push_back({ExecuteComputePermission{"t_validation"}});
    parts.push_back(PermissionParts::of<ExecuteComputePermission>("t", "_validation"));
    expected.permissions.push_back({LeafCrudPermission{"t"}});
    parts.push_back(PermissionParts::of<LeafCrudPermission>("t", ""));
    expected.permissions.push_back({RetrieveComputeResultPermission{long_name + "_report"}});
    parts.push_back(PermissionParts::of<RetrieveComputeResultPermission>(long_name, "_report"));
    expected.permissions.push_back({RetrieveComputeResultPermission{}});
    parts.push_back(PermissionParts::of<RetrieveComputeResultPermission>("", ""));
    expected.permissions.push_back({UpdateDataRoomStatusPermission{}});
    parts.push_back(PermissionParts::of<UpdateDataRoomStatusPermission>());
    const Permission raw{LeafCrudPermission{"raw"}};
    expected.permissions.push_back(raw);
    parts.push_back(PermissionParts::of(raw));
    std::string written(user_permission_length(email, parts, expected.authentication_method_id), '\0');
    const char* end = write_user_permission(written.data(), email, parts, expected.authentication_method_id);
    EXPECT_EQ(end, written.data() + written.size());
    EXPECT_EQ(written, proto::encode(expected));

    // As an element of a room, next to the same element given whole.
    const ConfigurationElement element{.id = "participant_" + email, .element = expected};
    const DataRoom room{.id = "room", .initial_configuration = DataRoomConfiguration{{element, element}}};
    proto::StringStorage storage;
    DataRoomEncoder encoder(storage, DataRoom{.id = "room"}, 0);
    encoder.add(element);
    encoder.add_user_permission(element.id, email, parts, expected.authentication_method_id);
    encoder.finish();
    EXPECT_EQ(storage.bytes, proto::encode_length_delimited(room));

    // Its length in two steps, the part that addresses given the same permissions share first, and the element's
    // from the length of its id, with an id and without (which the codec leaves out).
    const std::size_t shared = shared_user_permission_length(parts, expected.authentication_method_id);
    EXPECT_EQ(user_permission_length(email, shared), written.size());
    for (const std::string& id : {element.id, std::string()}) {
      const ConfigurationElement with_id{.id = id, .element = expected};
      EXPECT_EQ(DataRoomEncoder::user_permission_element_length(id.size(), written.size()),
                proto::encoded_length(with_id));
    }
  }
}

}  // namespace
}  // namespace tessel::messages
