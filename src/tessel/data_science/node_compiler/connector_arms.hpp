#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "tessel/data_science/node_compiler/arms.hpp"
#include "tessel/data_science/node_compiler/node_ids.hpp"
#include "tessel/error.hpp"
#include "tessel/messages/azure_connector_configuration.hpp"
#include "tessel/messages/object_store_configurations.hpp"
#include "tessel/proto/codec.hpp"

namespace tessel::data_science {
namespace {

// The number of the outside credentials service (`zirudidOra`) in the upload configuration.
constexpr std::int32_t zirudid_ora_service = 0;

inline std::string import_configuration(const AwsConfig& aws, std::string credentials) {
  return proto::encode_length_delimited(messages::object_store_import_configuration(
      messages::ObjectStoreProvider::AwsS3, aws.bucket, aws.region, aws.object_key, std::move(credentials)));
}

inline std::string import_configuration(const GcsConfig& gcs, std::string credentials) {
  return proto::encode_length_delimited(messages::object_store_import_configuration(
      messages::ObjectStoreProvider::GoogleCloudStorage, gcs.bucket, "", gcs.object_key, std::move(credentials)));
}

inline std::string import_configuration(const AzureConnector&, std::string credentials) {
  return proto::encode_length_delimited(messages::azure_import_configuration(std::move(credentials)));
}

// One branch that depends on the credentials node's output id only; the store's own checks
// come first.
template <int F, class Store>
void import_from(const Node<F>& node, const Store& store, std::string credentials,
                 const feature::WorkerEnclave& enclave, const NodeScope<F>& scope) {
  std::string config = import_configuration(store, credentials);
  feature::append_worker_element(scope.elements, node.id, node.name, std::move(config), {std::move(credentials)},
                                 messages::ComputeNodeOutputFormat::Raw, enclave);
}

// Only node family V9 has Snowflake imports.
template <int F>
void import_from(const Node<F>& node, const SnowflakeConfig& snowflake, std::string credentials,
                 const feature::WorkerEnclave& enclave, const NodeScope<F>& scope) {
  if (!scope.snowflake_import_refusal.empty()) throw CompileError(std::string(scope.snowflake_import_refusal));
  compile_snowflake_import(node, snowflake, std::move(credentials), enclave.specification_id, scope);
}

// Looks up the credentials node, then the enclave specification, then imports from the store.
template <int F, class Kind>
void compile_import(const Node<F>& node, const Kind& kind, std::string_view credentials_dependency,
                    std::string_view specification_id, const NodeScope<F>& scope) {
  std::string credentials = compute_node_ids(require_node(scope.nodes, credentials_dependency)).output_id;
  const feature::WorkerEnclave enclave = find_enclave(scope.protocols, specification_id);
  std::visit([&](const auto& store) { import_from(node, store, std::move(credentials), enclave, scope); }, kind);
}

// The exported result and the credentials as the export arm resolved them.
struct ExportSources {
  std::optional<std::string> credentials{};  // the credentials node's output id; none for the outside service
  std::string exported{};                    // the exported node's output id
  messages::ExportSelection selection;
};

inline messages::UploadCredentials upload_credentials(const ExportSources& sources) {
  if (sources.credentials) return messages::CredentialsDependency{*sources.credentials};
  return messages::NamedCredentials{zirudid_ora_service};
}

inline std::string export_configuration(const AwsConfig& aws, const ExportSources& sources) {
  return proto::encode_length_delimited(messages::aws_s3_export_configuration(
      aws.bucket, aws.region, messages::export_upload_entry(sources.exported, sources.selection, aws.object_key),
      upload_credentials(sources)));
}

inline std::string export_configuration(const GcsConfig& gcs, const ExportSources& sources) {
  return proto::encode_length_delimited(messages::google_cloud_storage_export_configuration(
      gcs.bucket, messages::export_upload_entry(sources.exported, sources.selection, gcs.object_key),
      upload_credentials(sources)));
}

inline std::string export_configuration(const AzureConnector&, const ExportSources& sources) {
  return proto::encode_length_delimited(
      messages::azure_export_configuration(sources.credentials, sources.exported, sources.selection));
}

// Where the families' export arms differ.
struct ExportRules {
  bool specification_before_exported_node;  // V6; V9 looks the exported node up first
  bool whole_aws_result_listed_twice;       // V9: a raw or all-files AWS S3 export lists the exported ids twice
};

// One branch that depends on the credentials node's ids (unless the outside service
// supplies them) and the exported node's ids; the lookups in the family's order, then the
// store's own checks.
template <int F, class Kind>
void compile_export(const Node<F>& node, const Kind& kind, const std::string* credentials_node,
                    const ExportNodeDependency& exported_dependency, std::string_view specification_id,
                    ExportRules rules, const NodeScope<F>& scope) {
  std::vector<std::string> dependencies;
  ExportSources sources{.selection = export_selection(exported_dependency.export_type)};
  if (credentials_node != nullptr) {
    sources.credentials =
        add_dependency_ids(compute_node_ids(require_node(scope.nodes, *credentials_node)), dependencies);
  }
  std::optional<feature::WorkerEnclave> enclave;
  if (rules.specification_before_exported_node) enclave = find_enclave(scope.protocols, specification_id);
  const ComputeNodeIds exported = compute_node_ids(require_node(scope.nodes, exported_dependency.name));
  sources.exported = add_dependency_ids(exported, dependencies);
  if (!enclave) enclave = find_enclave(scope.protocols, specification_id);
  if (rules.whole_aws_result_listed_twice && std::holds_alternative<AwsConfig>(kind) &&
      sources.selection.kind != messages::ExportKind::zip_single_file) {
    add_dependency_ids(exported, dependencies);
  }
  std::string config = std::visit([&](const auto& store) { return export_configuration(store, sources); }, kind);
  feature::append_worker_element(scope.elements, node.id, node.name, std::move(config), std::move(dependencies),
                                 messages::ComputeNodeOutputFormat::Raw, *enclave);
}

}  // namespace

template <int F>
void compile_kind(const Node<F>& node, const ImportConnectorNode& connector, const NodeScope<F>& scope) {
  compile_import(node, connector.kind, connector.credentials_dependency, connector.specification_id, scope);
}

template <int F>
void compile_kind(const Node<F>& node, const ImportConnectorNodeV9& connector, const NodeScope<F>& scope) {
  compile_import(node, connector.kind, connector.credentials_dependency, connector.specification_id, scope);
}

// Uploads the exported node's output to the bucket's address in its region. Looks up the
// credentials node, the enclave specification, then the exported node; the object key and
// the address are checked last.
template <int F>
void compile_kind(const Node<F>& node, const ExportConnectorNode& connector, const NodeScope<F>& scope) {
  compile_export(node, connector.kind, &connector.credentials_dependency, connector.dependency,
                 connector.specification_id,
                 {.specification_before_exported_node = true, .whole_aws_result_listed_twice = false}, scope);
}

// Looks up the credentials node (none for `zirudidOra`), the exported node, then the enclave
// specification; Azure's refusals, the object key and the address are checked last.
template <int F>
void compile_kind(const Node<F>& node, const ExportConnectorNodeV9& connector, const NodeScope<F>& scope) {
  compile_export(node, connector.kind, std::get_if<std::string>(&connector.credentials_dependency),
                 connector.dependency, connector.specification_id,
                 {.specification_before_exported_node = false, .whole_aws_result_listed_twice = true}, scope);
}

}  // namespace tessel::data_science
