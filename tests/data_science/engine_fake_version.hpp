#pragma once

// Fixtures of the engine tests and the engine's entry points for a stand-in document version.
// The engine is instantiated once, in engine_fake_version.cpp: the tests see plain functions.

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tessel/data_science/documents/room.hpp"
#include "tessel/data_science/engine/compiled.hpp"
#include "tessel/data_science/verification/verification.hpp"
#include "tessel/data_science/version_shapes/v9.hpp"
#include "tessel/error.hpp"
#include "tessel/util/hex.hpp"
#include "tessel/util/sha256.hpp"

namespace tessel::test {

namespace ds = tessel::data_science;
namespace msg = tessel::messages;

// The engine (room, configuration and commit compilers, verifiers) instantiated for a stand-in
// node family (engine_fake_version.cpp): the v9 documents and row with the smallest node
// compiler and permission builder that still show what the engine hands them. A leaf becomes one leaf
// element; an SQL computation one branch element that names its enclave specification with the
// protocol found for it. The force-Spark switch shows in the element's name.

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
// The pin of the room's initial configuration.
inline const std::string start_pin = util::sha256(room_id_bytes());

// A commit of room "0a0b0c" written against the point named by `pin` (raw bytes).
inline Commit commit_at(const std::string& pin, Node node, std::vector<std::string> analysts = {},
                        std::vector<ds::EnclaveSpecification> specifications = {}) {
  return {{.id = "commit " + node.id,
           .name = "adds " + node.id,
           .enclave_data_room_id = room_id_hex,
           .history_pin = util::hex_encode(pin),
           .kind = ds::AddComputationCommit<9>{.node = std::move(node),
                                               .analysts = std::move(analysts),
                                               .enclave_specifications = std::move(specifications)}}};
}

inline ds::InteractiveRoom<9> interactive_room(std::vector<Commit> commits) {
  return {
      .initial_configuration = small_configuration(), .commits = std::move(commits), .enable_automerge_feature = false};
}

ds::CompiledConfiguration<9> compile_configuration(const Configuration& configuration, bool interactive);
ds::CompiledCommit<9> compile(const Commit& commit, Context context);
ds::CompiledDataRoom<9> compile_data_room(const Room& room);
// Throw VerificationError.
void verify_commit(const msg::ConfigurationCommit& given, const Commit& commit, Context context);
void verify_data_room(const ds::LowLevelDataRoom& given, const Room& room);

// The context after compiling small_configuration() as a static room.
Context static_context();

}  // namespace tessel::test
