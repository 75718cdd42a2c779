/*
 * Compiles the family 9 import and export connector nodes, whose store may be AWS S3, Google Cloud
 * Storage or Azure, into one worker element each. The arms resolve nodes and enclave first, then
 * std::visit picks the import_configuration or export_configuration overload for the store held in
 * the connector, and the encoded result goes into the appended element. ExportSources carries what
 * the export arm resolved to these overloads, so they need no access to the scope. The append
 * comes last, so a store that refuses leaves scope.elements untouched.
 */
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "tessel/data_science/shared/node_compiler/arms.hpp"
#include "tessel/data_science/shared/node_compiler/export_selection.hpp"
#include "tessel/data_science/shared/node_compiler/node_ids.hpp"
#include "tessel/error.hpp"
#include "tessel/messages/azure_connector_configuration.hpp"
#include "tessel/messages/object_store_configurations.hpp"
#include "tessel/proto/codec.hpp"

namespace tessel::data_science {
namespace {

// The number of the outside credentials service in the upload configuration.
constexpr std::int32_t zirudid_ora_service = 0;

std::string import_configuration(const AwsConfig& aws, std::string credentials) {
  return proto::encode_length_delimited(messages::object_store_import_configuration(
      messages::ObjectStoreProvider::AwsS3, aws.bucket, aws.region, aws.object_key, std::move(credentials)));
}

std::string import_configuration(const GcsConfig& gcs, std::string credentials) {
  return proto::encode_length_delimited(messages::object_store_import_configuration(
      messages::ObjectStoreProvider::GoogleCloudStorage, gcs.bucket, "", gcs.object_key, std::move(credentials)));
}

// The connector parameter only selects the overload; nothing of it reaches the configuration,
// which is made from the credentials id alone.
std::string import_configuration(const AzureConnector&, std::string credentials) {
  return proto::encode_length_delimited(messages::azure_import_configuration(std::move(credentials)));
}

// std::visit needs a callable overload with the same return type for each store, so the refusal is
// an overload too. It runs after the credentials and specification lookups, so a failure in either
// of those is reported first.
std::string import_configuration(const SnowflakeConfig&, std::string) {
  throw CompileError("Snowflake import connector nodes are not supported in v9");
}

// The exported result and the credentials as the export arm resolved them.
struct ExportSources {
  std::optional<std::string> credentials{};  // the credentials node's output id; none for the outside service
  std::string exported{};                  // the exported node's output id
  messages::ExportSelection selection;
};

// The choice rests on whether the optional is set, not on the text of the id, so an unset optional
// is the one way to select the outside service.
messages::UploadCredentials upload_credentials(const ExportSources& sources) {
  if (sources.credentials) return messages::CredentialsDependency{*sources.credentials};
  return messages::NamedCredentials{zirudid_ora_service};
}

std::string export_configuration(const AwsConfig& aws, const ExportSources& sources) {
  return proto::encode_length_delimited(messages::aws_s3_export_configuration(
      aws.bucket, aws.region, messages::export_upload_entry(sources.exported, sources.selection, aws.object_key),
      upload_credentials(sources)));
}

std::string export_configuration(const GcsConfig& gcs, const ExportSources& sources) {
  return proto::encode_length_delimited(messages::google_cloud_storage_export_configuration(
      gcs.bucket, messages::export_upload_entry(sources.exported, sources.selection, gcs.object_key),
      upload_credentials(sources)));
}

// Azure takes the optional credentials and the selection as they are, without upload_credentials
// or export_upload_entry, so a change to either helper does not reach this store.
std::string export_configuration(const AzureConnector&, const ExportSources& sources) {
  return proto::encode_length_delimited(
      messages::azure_export_configuration(sources.credentials, sources.exported, sources.selection));
}

}  // namespace

// The credentials node, the specification, then the store's own checks.
template <int F>
void compile_kind(const Node<F>& node, const ImportConnectorNodeV9& connector, const NodeScope<F>& scope) {
  std::string credentials = compute_node_ids(require_node(scope.nodes, connector.credentials_dependency)).output_id;
  const feature::WorkerEnclave enclave = find_enclave(scope.protocols, connector.specification_id);
  std::string config =
      std::visit([&](const auto& store) { return import_configuration(store, credentials); }, connector.kind);
  feature::append_worker_element(scope.elements, node.id, node.name, std::move(config), {std::move(credentials)},
                                 messages::ComputeNodeOutputFormat::Raw, enclave);
}

// The credentials node (unless the outside service supplies them), the exported node, the
// specification, then the store's own checks. An AWS S3 export of the whole result (raw or
// all files) lists the exported node's ids twice.
template <int F>
void compile_kind(const Node<F>& node, const ExportConnectorNodeV9& connector, const NodeScope<F>& scope) {
  std::vector<std::string> dependencies;
  ExportSources sources{.selection = export_selection(connector.dependency.export_type)};
  // When this variant holds no node name, `sources.credentials` stays unset and no credentials id
  // enters `dependencies`; upload_credentials later reads that as the outside service.
  if (const auto* user = std::get_if<std::string>(&connector.credentials_dependency)) {
    sources.credentials = add_dependency_ids(compute_node_ids(require_node(scope.nodes, *user)), dependencies);
  }
  const ComputeNodeIds exported = compute_node_ids(require_node(scope.nodes, connector.dependency.name));
  sources.exported = add_dependency_ids(exported, dependencies);
  // The exported node is looked up before the specification, the reverse of the family 6 export
  // arm, so a room that lacks both fails on the node here.
  const feature::WorkerEnclave enclave = find_enclave(scope.protocols, connector.specification_id);
  if (std::holds_alternative<AwsConfig>(connector.kind) &&
      sources.selection.kind != messages::ExportKind::zip_single_file) {
    // If the credentials node adds c and the exported node adds e, a raw S3 export lists c, e, e,
    // while a single-file S3 export or one to another store lists c, e. The returned id is dropped
    // because `sources.exported` already holds it.
    add_dependency_ids(exported, dependencies);
  }
  std::string config =
      std::visit([&](const auto& store) { return export_configuration(store, sources); }, connector.kind);
  feature::append_worker_element(scope.elements, node.id, node.name, std::move(config), std::move(dependencies),
                                 messages::ComputeNodeOutputFormat::Raw, enclave);
}

template void compile_kind(const Node<9>&, const ImportConnectorNodeV9&, const NodeScope<9>&);
template void compile_kind(const Node<9>&, const ExportConnectorNodeV9&, const NodeScope<9>&);

}  // namespace tessel::data_science
