/*
 * Compiles a family 6 import or export connector node into one worker element that exchanges data
 * with an AWS S3 bucket. Both arms resolve the nodes and the enclave through the scope, encode a
 * length-delimited worker configuration from them, and append the element last, so a lookup or
 * check that throws before then leaves scope.elements as it was. The credentials id in the
 * configuration comes from the same lookup as the one in the dependency list, which keeps the two
 * in agreement.
 */
#include <string>
#include <utility>
#include <variant>

#include "tessel/data_science/shared/node_compiler/arms.hpp"
#include "tessel/data_science/shared/node_compiler/node_ids.hpp"
#include "tessel/messages/object_store_configurations.hpp"
#include "tessel/proto/codec.hpp"

namespace tessel::data_science {

// Only a type that holds a string carries a file name: "report.csv" gives zip_single_file with
// that name, while the other alternatives give raw or zip_all_files and leave file_name at its
// default.
messages::ExportSelection export_selection(const ExportType& type) {
  if (const auto* file_name = std::get_if<std::string>(&type)) {
    return {.kind = messages::ExportKind::zip_single_file, .file_name = *file_name};
  }
  return {.kind = std::holds_alternative<RawExport>(type) ? messages::ExportKind::raw
                                                          : messages::ExportKind::zip_all_files};
}

template <int F>
void compile_aws_import(const Node<F>& node, const AwsConfig& aws, std::string_view credentials_dependency,
                        std::string_view specification_id, const NodeScope<F>& scope) {
  std::string credentials_id = compute_node_ids(require_node(scope.nodes, credentials_dependency)).output_id;
  const feature::WorkerEnclave enclave = find_enclave(scope.protocols, specification_id);
  // The id is copied into the configuration here because the append below still has to move it
  // into the dependency list.
  std::string config = proto::encode_length_delimited(messages::object_store_import_configuration(
      messages::ObjectStoreProvider::AwsS3, aws.bucket, aws.region, aws.object_key, credentials_id));
  feature::append_worker_element(scope.elements, node.id, node.name, std::move(config), {std::move(credentials_id)},
                                 messages::ComputeNodeOutputFormat::Raw, enclave);
}

template <int F>
void compile_kind(const Node<F>& node, const ImportConnectorNode& connector, const NodeScope<F>& scope) {
  // Any alternative other than AwsConfig would end in std::bad_variant_access here, not in a
  // CompileError.
  const AwsConfig& aws = std::get<AwsConfig>(connector.kind);
  compile_aws_import(node, aws, connector.credentials_dependency, connector.specification_id, scope);
}

// Uploads the exported node's output to the bucket's address in its region. Looks up the
// credentials node, the enclave specification, then the exported node; the object key and
// the address are checked last.
template <int F>
void compile_kind(const Node<F>& node, const ExportConnectorNode& connector, const NodeScope<F>& scope) {
  const AwsConfig& aws = std::get<AwsConfig>(connector.kind);
  std::vector<std::string> dependencies;
  // The credentials node's ids enter `dependencies` before the exported node's, and this order of
  // calls fixes the order of the list.
  std::string credentials_id =
      add_dependency_ids(compute_node_ids(require_node(scope.nodes, connector.credentials_dependency)), dependencies);
  const feature::WorkerEnclave enclave = find_enclave(scope.protocols, connector.specification_id);
  std::string exported_id =
      add_dependency_ids(compute_node_ids(require_node(scope.nodes, connector.dependency.name)), dependencies);
  // `exported_id` is a string of its own, so moving it into the upload entry leaves the ids in
  // `dependencies` intact.
  messages::UploadEntry upload = messages::export_upload_entry(
      std::move(exported_id), export_selection(connector.dependency.export_type), aws.object_key);
  std::string config = proto::encode_length_delimited(messages::aws_s3_export_configuration(
      aws.bucket, aws.region, std::move(upload), messages::CredentialsDependency{std::move(credentials_id)}));
  feature::append_worker_element(scope.elements, node.id, node.name, std::move(config), std::move(dependencies),
                                 messages::ComputeNodeOutputFormat::Raw, enclave);
}

// The templates are defined in this unit, so other units can link against them only for the family
// instantiated here.
template void compile_aws_import(const Node<6>&, const AwsConfig&, std::string_view, std::string_view,
                                 const NodeScope<6>&);
template void compile_kind(const Node<6>&, const ImportConnectorNode&, const NodeScope<6>&);
template void compile_kind(const Node<6>&, const ExportConnectorNode&, const NodeScope<6>&);

}  // namespace tessel::data_science
