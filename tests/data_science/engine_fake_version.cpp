/*
 * Supplies the node compiler and permission builder that the engine templates call, and wraps the
 * instantiated engine in plain functions for the tests. The engine hands compile_node a scope
 * holding the known nodes, the worker protocols and the output elements, and the result is
 * appended to that scope. Permissions are built the same way, as one user element per call. Both
 * report a bad reference by throwing CompileError.
 */
#include "engine_fake_version.hpp"

#include "tessel/data_science/engine/enclave_specification_decoding.hpp"
#include "tessel/data_science/engine/family_engine_definitions.hpp"
#include "tessel/data_science/engine/version_engine.hpp"
#include "tessel/data_science/node_compiler/node_ids.hpp"
#include "tessel/data_science/permissions/user_permissions.hpp"

namespace tessel::test {
namespace {

// A leaf becomes one leaf element; an SQL computation one branch element that names its
// enclave specification with the protocol found for it. The force-Spark switch shows in
// the element's name.
struct FakeVersion {
  static constexpr int family = 9;

  static void compile_node(const ds::Node<9>& node, const ds::NodeScope<9>& scope) {
    // Guards the order the engine has to keep: a node must be entered in the scope's map before it
    // is compiled.
    if (!scope.nodes.contains(node.id)) throw CompileError("node compiled before it was known");
    msg::ComputeNode compute{.node_name = node.name + (scope.options.force_spark_validation ? " (spark)" : "")};
    if (const auto* computation = std::get_if<ds::ComputationNode<9>>(&node.kind)) {
      // Only SQL computations are supported here; std::get throws std::bad_variant_access for
      // another kind, so fixtures should build computations with sql_node.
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
                                            const ds::NodeMap<9>& nodes, ds::ValidationPermissionPlace) {
    for (const auto& role : participant.permissions) {
      if (const auto* analyst = std::get_if<ds::AnalystPermission>(&role)) {
        // A permission on an unknown node stops the compilation; the verifier tests rely on this
        // message for the node 'missing'.
        if (!nodes.contains(analyst->node_id)) throw CompileError(ds::format_no_node_found_error(analyst->node_id));
        base.push_back({msg::ExecuteComputePermission{analyst->node_id}});
      } else if (const auto* owner = std::get_if<ds::DataOwnerPermission>(&role)) {
        base.push_back({msg::LeafCrudPermission{owner->node_id}});
      }
    }
    elements.push_back(ds::user_permission_element(participant.user, std::move(base)));
  }
};

// Checks the traits here, so that a missing or mistyped member is reported at this line and not
// deep inside the engine templates.
static_assert(ds::EngineTraits<FakeVersion>);

using Engine = ds::FamilyEngine<FakeVersion>;

}  // namespace

ds::CompiledConfiguration<9> compile_configuration(const Configuration& configuration, bool interactive) {
  return ds::engine::compile_configuration<Engine, 9>(configuration, interactive);
}

// The context is taken by value: a caller can move its own in and continue with the one in the
// result, or pass a copy and keep the original.
ds::CompiledCommit<9> compile(const Commit& commit, Context context) {
  return ds::engine::compile_commit<Engine, 9>(commit, std::move(context));
}

ds::CompiledDataRoom<9> compile_data_room(const Room& room) { return ds::engine::compile_data_room<Engine, 9>(room); }

void verify_commit(const msg::ConfigurationCommit& given, const Commit& commit, Context context) {
  ds::engine::verify_commit<Engine, 9>(given, commit, std::move(context));
}

// The verifier reads the given messages as views into their encodings, as the dispatcher gives them.
void verify_data_room(const ds::LowLevelDataRoom& given, const Room& room) {
  // These strings own the bytes that the decoded views point into, so they must live until the
  // verifier returns. Decoding starts only after the loop because a growing vector may move its
  // strings and leave earlier views dangling.
  const std::string data_room = proto::encode_length_delimited(given.data_room);
  std::vector<std::string> commits;
  for (const msg::ConfigurationCommit& commit : given.commits)
    commits.push_back(proto::encode_length_delimited(commit));
  ds::engine::verify_data_room<Engine, 9>(ds::decode_given_data_room(data_room, commits), room);
}

// A static room has no commits, so this context has an empty history and the only pin it accepts
// is the hash of the room id.
Context static_context() { return compile_configuration(small_configuration(), false).context; }

}  // namespace tessel::test
