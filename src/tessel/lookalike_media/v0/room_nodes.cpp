/*
 * Turns the settings of a room and the constants of its version into the configuration elements
 * and role grants of one compile. The node names are the wiring: a container mounts the output of
 * another node by its name, so a renamed node has to be renamed in each list that mentions it.
 * Data goes from the dataset leaves through validation and ingestion to the overlap, insights and
 * scoring steps, and from the scores to the activated audiences and the audience sizes. The caller
 * passes a context whose attestation ids and worker protocols are already filled in.
 */
#include "tessel/lookalike_media/v0/room_nodes.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "tessel/feature/attestation_element.hpp"
#include "tessel/feature/package_archive.hpp"
#include "tessel/feature/room_elements.hpp"
#include "tessel/media/node_builders.hpp"
#include "tessel/media/room_grants.hpp"
#include "tessel/messages/user_permission.hpp"
#include "tessel/validation/audiences_validation.hpp"

namespace tessel::lookalike_media {
namespace {

using media::InputMount;
using media::PythonComputeNodeSpec;

// The builder holds only references, so its const methods can still append to the context, and
// both the context and the version have to outlive it.
struct NodeBuilder {
  LookalikeMediaV0Context& context;
  const LookalikeMediaRoomVersion& version;

  // The mount name carries the build of the package, as in "lumq_media_dcr-0.2.0.tar.gz" for v1,
  // while the node behind it has the same id in every version.
  InputMount package() const { return {std::string(version.archive_mount), "lumq_media_dcr"}; }

  void static_content(std::string name, std::string content) const {
    // One string serves as id and as node name. It is copied before the call because a copy and a
    // move of `name` within one argument list would have no fixed order.
    std::string node_name = name;
    feature::append_static_content_element(context.elements, std::move(name), std::move(node_name),
                                           std::move(content), context.driver_enclave());
  }

  void container(PythonComputeNodeSpec spec) const {
    media::append_python_container(context.elements, std::move(spec), false, context.python_enclave());
  }

  void leaf(const std::string& name, bool is_required, bool rate_limited = true) const {
    messages::ComputeNode node{.node_name = name};
    node.node = messages::ComputeNodeLeaf{.is_required = is_required};
    // The limit needs both a room that has one and a leaf that takes part; otherwise
    // `rate_limiting` keeps its default.
    if (context.room.dataset_rate_limit && rate_limited) {
      node.rate_limiting = messages::RateLimitingConfig{.method = *context.room.dataset_rate_limit};
    }
    context.elements.push_back({.id = name, .element = std::move(node)});
  }

  void parameter(const std::string& name) const {
    messages::ComputeNode node{.node_name = name};
    node.node = messages::ComputeNodeParameter{.is_required = true};
    context.elements.push_back({.id = name, .element = std::move(node)});
  }

  // The script of `name` that unpacks the package, in the version's folder.
  std::string package_script(const std::string& name) const {
    // The folder has to end in a slash, as nothing is put between the parts: v1 and
    // "score_users_script" give "lookalike_media/v1/score_users_script.py".
    return media::script_text(std::string(version.scripts_folder) + name + ".py");
  }

  // The static node `name` + "_script" and the container `name` that ingests the `datasets`
  // with it.
  void ingestion(const std::string& name, const std::vector<InputMount>& datasets,
                 std::vector<std::string> extra_dependencies) const {
    const std::string script_node = name + "_script";
    static_content(script_node, package_script(script_node));
    std::vector<InputMount> mounts{{"ingest.py", script_node}};
    mounts.insert(mounts.end(), datasets.begin(), datasets.end());
    mounts.push_back(package());
    container({.mounts = std::move(mounts),
               .extra_dependencies = std::move(extra_dependencies),
               .name = name,
               .script_path = "/input/ingest.py"});
  }

  // The static node `name` + "_script.py" with `script`, then the container `name` that runs
  // it as /input/`file_name` over the outputs of `inputs` (each mounted under its own name)
  // and, when `with_package`, the package archive.
  void analysis(const std::string& name, std::string script, const std::vector<std::string>& inputs,
                bool with_package, bool default_resources, const std::string& file_name = "run.py") const {
    // The suffix is "_script.py" here but "_script" for an ingestion, so "score_users" gets the
    // node "score_users_script.py".
    const std::string script_node = name + "_script.py";
    static_content(script_node, std::move(script));
    // This one analysis mounts a parameter, so the node for it is appended here, between the
    // script and the container that reads it through `inputs`.
    if (name == "get_lookalike_audience") parameter("requested_audience.json");
    std::vector<InputMount> mounts{{file_name, script_node}};
    for (const std::string& input : inputs) mounts.push_back({input, input});
    if (with_package) mounts.push_back(package());
    container({.mounts = std::move(mounts),
               .name = name,
               .script_path = "/input/" + file_name,
               .no_resource_settings = default_resources});
  }

  void package_analysis(const std::string& name, const std::vector<std::string>& inputs,
                        bool default_resources) const {
    analysis(name, package_script(name + "_script"), inputs, true, default_resources);
  }

  // The views read JSON files alone: every version runs v0's scripts.
  void view(const std::string& name, const std::vector<std::string>& inputs,
            const std::string& file_name = "run.py") const {
    // The folder is fixed, so this can't go through package_script, which would look in the
    // version's own folder.
    analysis(name, media::script_text("lookalike_media/v0/" + name + "_script.py"), inputs, false, true, file_name);
  }
};

// Once a hashing algorithm is set, the matching ids are checked as SHA-256 hex whatever
// `matching_id_format` says; without one, that format decides.
validation::ValidationConfigV0 audiences_validation_config(const LookalikeMediaRoomSettings& room,
                                                           const LookalikeMediaRoomVersion& version) {
  validation::ValidationConfigV0 config = validation::build_audiences_dataset_validation(
      room.hash_matching_id_with ? feature::FormatType::HashSha256Hex : room.matching_id_format);
  if (version.unique_audience_rows) {
    // The two columns form one key: the rows (id1, A) and (id1, B) pass together, while a second
    // (id1, A) breaks the rule.
    config.table = validation::TableValidationV0{
        .uniqueness = validation::UniquenessValidationRule{.unique_keys = {{.columns = {0, 1}}}}};
  }
  return config;
}

// The inputs of an analysis step: the versions that ingest the audiences apart read the
// `separate` steps (in that order) where the others read "ingest_matching_info".
std::vector<std::string> with_matching(const LookalikeMediaRoomVersion& version, std::vector<std::string> inputs,
                                       const std::vector<std::string>& separate) {
  if (!version.separate_audiences_ingestion) return inputs;
  // `erase` returns the place of the removed name, so the separate steps land where it stood and
  // the other inputs keep their order: "score_users" ends in "compute_relevant_users",
  // "ingest_matching", "overlap_basic". The list has to contain "ingest_matching_info", since
  // erasing the end iterator is undefined.
  const auto at = inputs.erase(std::find(inputs.begin(), inputs.end(), "ingest_matching_info"));
  inputs.insert(at, separate.begin(), separate.end());
  return inputs;
}

// The generator that validates the audiences of every lookalike room.
constexpr int lookalike_audiences_validation_generator = 2;

}  // namespace

void compile_lookalike_media_nodes(LookalikeMediaV0Context& context, const LookalikeMediaRoomVersion& version) {
  const LookalikeMediaRoomSettings& room = context.room;
  const NodeBuilder build{context, version};

  // The ids under which later nodes name these two enclaves were derived from the same
  // specifications when the context was set up.
  context.elements.push_back(feature::attestation_specification_element(room.enclaves.driver_enclave_specification));
  context.elements.push_back(feature::attestation_specification_element(room.enclaves.python_enclave_specification));

  const validation::ValidationConfigV0 audiences_rules = audiences_validation_config(room, version);
  build.leaf("audiences", true);
  validation::build_audiences_validation_nodes(
      lookalike_audiences_validation_generator, {}, audiences_rules,
      {.static_content = context.driver_enclave(), .python = context.python_enclave()}, context.elements);
  build.leaf("matching", true);
  build.leaf("segments", true);
  // These two datasets are not required, yet their ingestion nodes and the steps that read them
  // are built all the same.
  build.leaf("demographics", false);
  build.leaf("embeddings", false);
  // The last argument matters only when the room has a dataset limit; false then exempts this leaf
  // alone.
  build.leaf("activated_audiences.json", false, room.rate_limited_activated_audiences);

  for (const char* dataset : {"demographics", "segments", "embeddings"}) {
    build.ingestion(std::string("ingest_") + dataset, {{dataset, dataset}}, {});
  }
  // The validated copy of the audiences, not the leaf.
  if (version.separate_audiences_ingestion) {
    // The check is a dependency without a mount: the ingestion reads only the validated copy, but
    // is tied to the check node as well.
    build.ingestion("ingest_audiences", {{"audiences", "audiences_validation"}}, {"audiences_validation_check"});
    // This step reads the audiences as the step above ingested them, so it reaches the validation
    // check through that step and doesn't name it again.
    build.ingestion("ingest_matching", {{"ingest_audiences", "ingest_audiences"}, {"matching", "matching"}}, {});
    media::append_ingest_audiences_report_node(context.elements, context.python_enclave());
  } else {
    // One step takes both datasets here, so later steps have a single name for what the other
    // branch splits in two; with_matching translates between them.
    build.ingestion("ingest_matching_info", {{"audiences", "audiences_validation"}, {"matching", "matching"}},
                    {"audiences_validation_check", "matching"});
  }

  // The ingestion containers above already mount this node, so its id has to stay the one that
  // package() returns.
  build.static_content("lumq_media_dcr", std::string(feature::package_archive(version.package_edition)));
  build.static_content("media_data_room_config.json", "{}");

  build.package_analysis("compute_relevant_users", {"ingest_embeddings", "ingest_segments"}, false);
  build.package_analysis("overlap_basic",
                         with_matching(version, {"ingest_matching_info", "compute_relevant_users"},
                                       {"ingest_matching", "ingest_audiences"}),
                         false);
  // With the ingestion split, the inputs become "compute_relevant_users", "ingest_audiences",
  // "ingest_matching", "ingest_demographics" and "ingest_segments".
  build.package_analysis("consentless_overlap_insights",
                         with_matching(version,
                                       {"compute_relevant_users", "ingest_matching_info", "ingest_demographics",
                                        "ingest_segments"},
                                       {"ingest_audiences", "ingest_matching"}),
                         false);
  // Scoring takes "ingest_matching" alone when the ingestion is split, where the two steps above
  // take the ingested audiences too.
  build.package_analysis("score_users",
                         with_matching(version,
                                       {"ingest_demographics", "ingest_segments", "ingest_embeddings",
                                        "compute_relevant_users", "ingest_matching_info", "overlap_basic"},
                                       {"ingest_matching"}),
                         true);
  // The scores meet the "activated_audiences.json" leaf here; the lookalike audience and the
  // modelled insights below both build on the output of this step.
  build.package_analysis("create_activated_audiences", {"activated_audiences.json", "score_users"}, true);
  build.package_analysis("get_lookalike_audience",
                         {"activated_audiences.json", "requested_audience.json", "create_activated_audiences"}, true);
  build.package_analysis("modelled_audience_insights",
                         {"create_activated_audiences", "ingest_segments", "ingest_demographics",
                          "compute_relevant_users"},
                         false);
  build.view("modelled_audience_insights_view", {"modelled_audience_insights", "activated_audiences.json"});
  build.view("view_activated_audiences", {"activated_audiences.json"});
  build.view("view_published_activated_audiences", {"activated_audiences.json"}, "view.py");
  build.package_analysis("compute_audience_sizes", {"score_users"}, true);

  // Grants only collect in the context here. The caller turns them into user permissions after
  // this function returns, so a grant added later than that would be lost.
  media::grant_role_permissions(context.permissions, lookalike_media_grants(version));
  // The two optional grants differ in reach: audit log retrieval goes to the roles of "apog",
  // development computations to "p" alone.
  if (room.enable_audit_log_retrieval) {
    media::grant_role_permissions(context.permissions,
                                  {media::grant({messages::RetrieveAuditLogPermission{}}, "apog")});
  }
  if (room.enable_dev_computations) {
    media::grant_role_permissions(context.permissions,
                                  {media::grant({messages::ExecuteDevelopmentComputePermission{}}, "p")});
  }

  context.elements.push_back(feature::authentication_method_element(room.enclaves.authentication_root_certificate_pem));
}

}  // namespace tessel::lookalike_media
