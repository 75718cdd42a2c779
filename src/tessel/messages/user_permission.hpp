/*
 * Plain structs for a participant's permissions and for the roots that authenticate participants,
 * each paired with a `describe` overload whose field table fixes its wire form. The generic codec
 * walks these tables to size, write and decode the messages, so a member left out of its table
 * would not travel. UserPermission lists Permission values, each holding at most one kind in a
 * oneof. The hand-written writer in user_permission_writing.cpp takes its field numbers from the
 * same tables, and its bytes have to stay equal to the codec's.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessel/proto/schema.hpp"

// What a participant may do in a room (user permissions) and the trust roots that
// identify participants (authentication methods).
namespace tessel::messages {

// A kind that names a node. permission_name() tests for such kinds one by one when a Permission
// becomes PermissionParts, so a new kind with a name must be added there or its name would be
// lost.
struct ExecuteComputePermission {
  std::string compute_node_id{};
  bool operator==(const ExecuteComputePermission&) const = default;
};

constexpr auto describe(proto::Of<ExecuteComputePermission>) {
  using M = ExecuteComputePermission;
  // The three kinds that name a node must keep the same number here, as a static_assert in the
  // writer demands. A node "n1" goes out as 0a 02 6e 31.
  return proto::message("ExecuteComputePermission", proto::string(1, "compute_node_id", &M::compute_node_id));
}

struct LeafCrudPermission {
  std::string leaf_node_id{};
  bool operator==(const LeafCrudPermission&) const = default;
};

constexpr auto describe(proto::Of<LeafCrudPermission>) {
  using M = LeafCrudPermission;
  return proto::message("LeafCrudPermission", proto::string(1, "leaf_node_id", &M::leaf_node_id));
}

// A type of its own despite the shape of ExecuteComputePermission: std::get_if and
// PermissionParts::of<Kind> find a kind by its type, so two kinds cannot share one.
struct RetrieveComputeResultPermission {
  std::string compute_node_id{};
  bool operator==(const RetrieveComputeResultPermission&) const = default;
};

constexpr auto describe(proto::Of<RetrieveComputeResultPermission>) {
  using M = RetrieveComputeResultPermission;
  return proto::message("RetrieveComputeResultPermission", proto::string(1, "compute_node_id", &M::compute_node_id));
}

// The permission kinds without fields.
struct RetrieveDataRoomPermission {
  bool operator==(const RetrieveDataRoomPermission&) const = default;
};
// A set oneof member is written even when its body is empty: this kind, as member 3, becomes 1a 00
// inside a Permission.
constexpr auto describe(proto::Of<RetrieveDataRoomPermission>) { return proto::message("RetrieveDataRoomPermission"); }

struct RetrieveAuditLogPermission {
  bool operator==(const RetrieveAuditLogPermission&) const = default;
};
constexpr auto describe(proto::Of<RetrieveAuditLogPermission>) { return proto::message("RetrieveAuditLogPermission"); }

struct RetrieveDataRoomStatusPermission {
  bool operator==(const RetrieveDataRoomStatusPermission&) const = default;
};
constexpr auto describe(proto::Of<RetrieveDataRoomStatusPermission>) {
  return proto::message("RetrieveDataRoomStatusPermission");
}

struct UpdateDataRoomStatusPermission {
  bool operator==(const UpdateDataRoomStatusPermission&) const = default;
};
constexpr auto describe(proto::Of<UpdateDataRoomStatusPermission>) {
  return proto::message("UpdateDataRoomStatusPermission");
}

struct RetrievePublishedDatasetsPermission {
  bool operator==(const RetrievePublishedDatasetsPermission&) const = default;
};
constexpr auto describe(proto::Of<RetrievePublishedDatasetsPermission>) {
  return proto::message("RetrievePublishedDatasetsPermission");
}

struct DryRunPermission {
  bool operator==(const DryRunPermission&) const = default;
};
constexpr auto describe(proto::Of<DryRunPermission>) { return proto::message("DryRunPermission"); }

struct GenerateMergeSignaturePermission {
  bool operator==(const GenerateMergeSignaturePermission&) const = default;
};
constexpr auto describe(proto::Of<GenerateMergeSignaturePermission>) {
  return proto::message("GenerateMergeSignaturePermission");
}

struct ExecuteDevelopmentComputePermission {
  bool operator==(const ExecuteDevelopmentComputePermission&) const = default;
};
constexpr auto describe(proto::Of<ExecuteDevelopmentComputePermission>) {
  return proto::message("ExecuteDevelopmentComputePermission");
}

struct MergeConfigurationCommitPermission {
  bool operator==(const MergeConfigurationCommitPermission&) const = default;
};
constexpr auto describe(proto::Of<MergeConfigurationCommitPermission>) {
  return proto::message("MergeConfigurationCommitPermission");
}

struct CasAuxiliaryStatePermission {
  bool operator==(const CasAuxiliaryStatePermission&) const = default;
};
constexpr auto describe(proto::Of<CasAuxiliaryStatePermission>) {
  return proto::message("CasAuxiliaryStatePermission");
}

struct ReadAuxiliaryStatePermission {
  bool operator==(const ReadAuxiliaryStatePermission&) const = default;
};
constexpr auto describe(proto::Of<ReadAuxiliaryStatePermission>) {
  return proto::message("ReadAuxiliaryStatePermission");
}

struct Permission {
  // Index 0 of the variant holds no kind and encodes to an empty body.
  proto::Oneof<ExecuteComputePermission, LeafCrudPermission, RetrieveDataRoomPermission, RetrieveAuditLogPermission,
               RetrieveDataRoomStatusPermission, UpdateDataRoomStatusPermission, RetrievePublishedDatasetsPermission,
               DryRunPermission, GenerateMergeSignaturePermission, ExecuteDevelopmentComputePermission,
               MergeConfigurationCommitPermission, RetrieveComputeResultPermission, CasAuxiliaryStatePermission,
               ReadAuxiliaryStatePermission>
      permission{};
  bool operator==(const Permission&) const = default;
};

constexpr auto describe(proto::Of<Permission>) {
  using M = Permission;
  // Members pair with the alternatives of `permission` by position: the codec takes alternative I
  // + 1 for entry I, so both lists must change in step. A number below 16 keeps the member's key
  // in one byte (14 * 8 + 2 = 114), which the writer's short path requires.
  return proto::message(
      "Permission",
      proto::oneof(
          "permission", &M::permission, proto::member(1, "ExecuteComputePermission"),
          proto::member(2, "LeafCrudPermission"), proto::member(3, "RetrieveDataRoomPermission"),
          proto::member(4, "RetrieveAuditLogPermission"), proto::member(5, "RetrieveDataRoomStatusPermission"),
          proto::member(6, "UpdateDataRoomStatusPermission"), proto::member(7, "RetrievePublishedDatasetsPermission"),
          proto::member(8, "DryRunPermission"), proto::member(9, "GenerateMergeSignaturePermission"),
          proto::member(10, "ExecuteDevelopmentComputePermission"),
          proto::member(11, "MergeConfigurationCommitPermission"), proto::member(12, "RetrieveComputeResultPermission"),
          proto::member(13, "CasAuxiliaryStatePermission"), proto::member(14, "ReadAuxiliaryStatePermission")));
}

struct UserPermission {
  std::string email{};
  // The order is kept on the wire and counts in ==, so the same permissions in another order make
  // an unequal message.
  std::vector<Permission> permissions{};
  std::string authentication_method_id{};
  bool operator==(const UserPermission&) const = default;
};

constexpr auto describe(proto::Of<UserPermission>) {
  using M = UserPermission;
  // The hand-written writer puts down email, permissions and method id in this ascending order;
  // renumbering that changes the order would part its bytes from the codec's.
  return proto::message("UserPermission", proto::string(1, "email", &M::email),
                        proto::field(2, "permissions", &M::permissions),
                        proto::string(3, "authentication_method_id", &M::authentication_method_id));
}

struct PkiPolicy {
  std::string root_certificate_pem{};
  bool operator==(const PkiPolicy&) const = default;
};

constexpr auto describe(proto::Of<PkiPolicy>) {
  using M = PkiPolicy;
  return proto::message("PkiPolicy", proto::bytes(1, "root_certificate_pem", &M::root_certificate_pem));
}

struct DcrSecretPolicy {
  std::string dcr_secret_id{};
  bool operator==(const DcrSecretPolicy&) const = default;
};

constexpr auto describe(proto::Of<DcrSecretPolicy>) {
  using M = DcrSecretPolicy;
  return proto::message("DcrSecretPolicy", proto::bytes(1, "dcr_secret_id", &M::dcr_secret_id));
}

// Three independent policies, each present or absent by itself.
struct AuthenticationMethod {
  // A present policy with empty contents still writes its key and a zero length, here 0a 00, and
  // so stays distinct from an absent one.
  std::optional<PkiPolicy> personal_pki{};
  std::optional<PkiPolicy> lumq_pki{};
  std::optional<DcrSecretPolicy> dcr_secret{};
  bool operator==(const AuthenticationMethod&) const = default;
};

constexpr auto describe(proto::Of<AuthenticationMethod>) {
  using M = AuthenticationMethod;
  // The first two fields share a type, so the number alone tells them apart on the wire.
  return proto::message("AuthenticationMethod", proto::field(1, "personal_pki", &M::personal_pki),
                        proto::field(2, "lumq_pki", &M::lumq_pki), proto::field(3, "dcr_secret", &M::dcr_secret));
}

}  // namespace tessel::messages
