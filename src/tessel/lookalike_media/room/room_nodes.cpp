/*
 * Assembles the node graph of a lookalike room in the context: attestation elements, dataset
 * leaves, audiences validation, ingestion containers, the package, the computations, and last the
 * grants and the authentication method. Nodes refer to each other by name, so a name used as a
 * mount or dependency has to match the one its node was added under. The version row selects
 * scripts, package and ingestion layout, while the settings supply the enclaves, id format and
 * rate limit.
 */
#include "tessel/lookalike_media/room/room_nodes.hpp"

#include <array>
#include <string>
#include <utility>

#include "tessel/feature/attestation_element.hpp"
#include "tessel/feature/package_archive.hpp"
#include "tessel/media/node_builders.hpp"
#include "tessel/media/room_graph.hpp"
#include "tessel/validation/audiences_validation.hpp"

namespace tessel::lookalike_media {
namespace {

using media::InputMount;

// Holds references only, so it must not outlive the arguments of compile_nodes. Its methods are
// const yet add nodes to the context behind the reference.
struct NodeBuilder {
  media::RoomContext& context;
  const RoomSettings& room;
  const RoomVersion& version;
  // The version's folder, then v0's, whose views every version runs.
  std::array<std::string_view, 2> script_folders{version.scripts_folder, "lookalike_media/v0"};

  // The mount name comes first and the node second, the reverse of the package input in
  // room_computations.
  InputMount package() const { return {std::string(version.archive_mount), "lumq_media_dcr"}; }

  // The leaf is unlimited when `rate_limited` is false or when the room has no limit; the flag can
  // only take the limit away.
  void leaf(const std::string& name, bool is_required, bool rate_limited = true) const {
    media::add_leaf_with_rate_limit(context, name, is_required, rate_limited ? room.dataset_rate_limit : std::nullopt);
  }

  // The static node `name` + "_script" and the container `name` that ingests the `datasets`
  // with it.
  void ingestion(const std::string& name, const std::vector<InputMount>& datasets,
                 std::vector<std::string> extra_dependencies) const {
    const std::string script_node = name + "_script";
    media::add_static_content_node(context, script_node,
                                   media::script_text(media::script_path_in_folders(script_folders, script_node)));
    // Each script is mounted as "ingest.py" whatever its node is called, so one script path serves
    // all ingestions. "ingest_segments" gets three mounts: "ingest.py" from
    // "ingest_segments_script", "segments", and the package.
    std::vector<InputMount> mounts{{"ingest.py", script_node}};
    mounts.insert(mounts.end(), datasets.begin(), datasets.end());
    mounts.push_back(package());
    media::add_python_compute_node(context, {.mounts = std::move(mounts),
                                             .extra_dependencies = std::move(extra_dependencies),
                                             .name = name,
                                             .script_path = "/input/ingest.py"});
  }
};

// A hashing algorithm overrides the declared id format: with String and an algorithm set, the
// audiences are checked as HashSha256Hex, and with none they are checked as String.
validation::ValidationConfigV0 audiences_validation_config(const RoomSettings& room, const RoomVersion& version) {
  validation::ValidationConfigV0 config = validation::build_audiences_dataset_validation(
      room.hash_matching_id_with ? feature::FormatType::HashSha256Hex : room.matching_id_format);
  // Columns 0 and 1 form one key together, so a value may recur in either column but the pair may
  // not: (a, x) and (a, y) pass, a second (a, x) does not.
  if (version.switches.has(RoomSwitch::UniqueAudienceRows)) {
    config.table = validation::TableValidationV0{
        .uniqueness = validation::UniquenessValidationRule{.unique_keys = {{.columns = {0, 1}}}}};
  }
  return config;
}

// The generator that validates the audiences of every lookalike room.
constexpr int lookalike_audiences_validation_generator = 2;

}  // namespace

// The order of these steps is the order of the elements in the room, so moving a step changes what
// the same document compiles to.
void compile_nodes(media::RoomContext& context, const RoomSettings& room, const RoomVersion& version) {
  const NodeBuilder build{context, room, version};

  context.elements.push_back(feature::attestation_specification_element(room.enclaves.driver_enclave_specification));
  context.elements.push_back(feature::attestation_specification_element(room.enclaves.python_enclave_specification));

  const validation::ValidationConfigV0 audiences_rules = audiences_validation_config(room, version);
  build.leaf("audiences", true);
  // The validation nodes go straight into the context's elements, ahead of the ingestion that
  // mounts "audiences_validation" and depends on "audiences_validation_check".
  validation::build_audiences_validation_nodes(
      lookalike_audiences_validation_generator, {}, audiences_rules,
      {.static_content = context.driver_enclave(), .python = context.python_enclave()}, context.elements);
  build.leaf("matching", true);
  build.leaf("segments", true);
  build.leaf("demographics", false);
  build.leaf("embeddings", false);
  build.leaf("activated_audiences.json", false, room.rate_limited_activated_audiences);

  // These three do not involve the audiences, so they are the same under either setting of the
  // switch below.
  for (const char* dataset : {"demographics", "segments", "embeddings"}) {
    build.ingestion(std::string("ingest_") + dataset, {{dataset, dataset}}, {});
  }
  // The validated copy of the audiences, not the leaf.
  if (version.switches.has(RoomSwitch::SeparateAudiencesIngestion)) {
    build.ingestion("ingest_audiences", {{"audiences", "audiences_validation"}}, {"audiences_validation_check"});
    // Mounts the output of "ingest_audiences", and through that container also waits for the
    // validation check, so it needs no extra dependency.
    build.ingestion("ingest_matching", {{"ingest_audiences", "ingest_audiences"}, {"matching", "matching"}}, {});
    media::add_ingest_audiences_report_node(context);
  } else {
    build.ingestion("ingest_matching_info", {{"audiences", "audiences_validation"}, {"matching", "matching"}},
                    {"audiences_validation_check", "matching"});
  }

  // The ingestion containers above already mount this node by name, so the name must stay equal to
  // the one in package() and room_computations.
  media::add_static_content_node(context, "lumq_media_dcr", feature::package_archive(version.package_edition));
  media::add_static_content_node(context, "media_data_room_config.json", "{}");

  // The version passed beside the list is what the inputs' conditions are evaluated on; it has to
  // be the one the list was made for.
  media::add_graph_nodes(context, room_computations(version), version, build.script_folders);

  media::grant_rows(context, room_grant_table(), version);
  media::grant_rows(context, settings_grant_table(), room);

  media::add_authentication_method(context);
}

}  // namespace tessel::lookalike_media
