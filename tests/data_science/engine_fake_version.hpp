#pragma once

// A stand-in document version for the engine tests: the v9 documents with the smallest
// node compiler and permission builder that still show what the engine hands them.

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tessel/data_science/shared/enclave_specification_decoding.hpp"
#include "tessel/data_science/shared/engine/verifiers.hpp"
#include "tessel/data_science/shared/history_pin.hpp"
#include "tessel/data_science/shared/node_not_found.hpp"
#include "tessel/data_science/shared/user_permissions.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/util/base64.hpp"
#include "tessel/util/hex.hpp"

namespace tessel::test {

namespace ds = tessel::data_science;
namespace msg = tessel::messages;

// A leaf becomes one leaf element; an SQL computation one branch element that names its
// enclave specification with the protocol found for it. The force-Spark switch shows in
// the element's name.
struct FakeVersion {
  static constexpr int version = 9;

  static constexpr ds::ValidationGenerator validation_generator = 0;
  static constexpr ds::ValidationDriverProtocol validation_driver_protocol =
      ds::ValidationDriverProtocol::python_specification;
  static constexpr bool refuse_dropping_invalid_rows = false;
  static constexpr std::string_view snowflake_import_refusal = "";
  static constexpr bool s3_sink_selects_all_files = true;
  static constexpr ds::SingleZipFileName dataset_sink_single_file = ds::SingleZipFileName::Unnamed;

  static void compile_node(const ds::Node<9>& node, const ds::NodeScope<9>& scope) {
    if (!scope.nodes.contains(node.id)) throw CompileError("node compiled before it was known");
    msg::ComputeNode compute{.node_name = node.name + (scope.options.force_spark_validation ? " (spark)" : "")};
    if (const auto* computation = std::get_if<ds::ComputationNode<9>>(&node.kind)) {
      const auto& sql = std::get<ds::SqlComputationNode>(computation->kind);
      compute.node = msg::ComputeNodeBranch{
          .protocol = msg::ComputeNodeProtocol{ds::find_worker_protocol(scope.protocols, sql.specification_id)},
          .attestation_specification_id = sql.specification_id};
    } else {
      compute.node = msg::ComputeNodeLeaf{.is_required = true};
    }
    scope.elements.push_back({.id = node.id, .element = std::move(compute)});
  }

  // Base list, then ExecuteCompute on every analysed node and LeafCrud on every owned one.
  static void build_user_permission_element(ds::Participant participant, std::vector<msg::Permission> base,
                                            std::vector<msg::ConfigurationElement>& elements,
                                            const ds::NodeMap<9>& nodes) {
    for (const auto& role : participant.permissions) {
      if (const auto* analyst = std::get_if<ds::AnalystPermission>(&role)) {
        if (!nodes.contains(analyst->node_id)) throw CompileError(ds::format_no_node_found_error(analyst->node_id));
        base.push_back({msg::ExecuteComputePermission{analyst->node_id}});
      } else if (const auto* owner = std::get_if<ds::DataOwnerPermission>(&role)) {
        base.push_back({msg::LeafCrudPermission{owner->node_id}});
      }
    }
    elements.push_back(ds::user_permission_element(participant.user, std::move(base)));
  }
};

static_assert(ds::DocumentVersionTraits<FakeVersion>);

using Room = ds::Room<9>;
using Configuration = ds::RoomConfiguration<9>;
using Commit = ds::Commit<9>;
using Context = ds::CompileContext<9>;
using Node = ds::Node<9>;

// The Base64 text of an empty length-delimited AttestationSpecification.
inline constexpr const char* empty_attestation = "AA==";

inline ds::EnclaveSpecification enclave(std::string id, std::uint32_t protocol) {
  ds::EnclaveSpecification specification;
  specification.id = std::move(id);
  specification.attestation_proto_base64 = empty_attestation;
  specification.worker_protocol = protocol;
  return specification;
}

inline Node raw_leaf(std::string id) {
  return {.id = id, .name = id + " name", .kind = ds::LeafNodeV2{.is_required = true, .kind = ds::RawLeafNode{}}};
}

inline Node sql_node(std::string id, std::string specification_id) {
  ds::SqlComputationNode sql;
  sql.specification_id = std::move(specification_id);
  return {.id = id, .name = id + " name", .kind = ds::ComputationNode<9>{std::move(sql)}};
}

inline ds::Participant analyst_of(std::string user, std::string node_id) {
  return {.user = std::move(user), .permissions = {ds::AnalystPermission{std::move(node_id)}}};
}

// A configuration with one raw leaf "leaf", one enclave specification "spec" (protocol 7)
// and one participant analysing the leaf.
inline Configuration small_configuration() {
  Configuration configuration;
  configuration.id = "room";
  configuration.title = "Room";
  configuration.description = "A room";
  configuration.nodes = {raw_leaf("leaf")};
  configuration.enclave_specifications = {enclave("spec", 7)};
  configuration.participants = {analyst_of("owner@x", "leaf")};
  configuration.enclave_root_certificate_pem = "PEM";
  return configuration;
}

inline const std::string room_id_hex = "0a0b0c";
inline std::string room_id_bytes() { return util::hex_decode(room_id_hex); }

// A commit of room "0a0b0c" written against the point named by `pin` (raw bytes).
inline Commit commit_at(const std::string& pin, Node node, std::vector<std::string> analysts = {},
                        std::vector<ds::EnclaveSpecification> specifications = {}) {
  return {.id = "commit " + node.id,
          .name = "adds " + node.id,
          .enclave_data_room_id = room_id_hex,
          .history_pin = util::hex_encode(pin),
          .kind = ds::AddComputationCommit<9>{.node = std::move(node),
                                              .analysts = std::move(analysts),
                                              .enclave_specifications = std::move(specifications)}};
}

inline ds::InteractiveRoom<9> interactive_room(std::vector<Commit> commits) {
  return {
      .initial_configuration = small_configuration(), .commits = std::move(commits), .enable_automerge_feature = false};
}

inline Context static_context() {
  return ds::engine::compile_configuration<FakeVersion>(small_configuration(), false).context;
}

inline ds::CompiledCommit<9> compile(const Commit& commit, Context context) {
  return ds::engine::compile_commit<FakeVersion>(commit, std::move(context));
}

}  // namespace tessel::test
