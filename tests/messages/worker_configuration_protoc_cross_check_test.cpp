/*
 * Pairs messages in protobuf text format with C++ configuration values meant to be equal, and
 * hands both to a ProtocBatch for comparison. Each test builds one batch, adds a table of pairs
 * per message type through add_cases, and calls check() once, after the last table. The tables
 * concentrate on presence: a field set to its default, a message with an empty body and a oneof
 * without a member are separate cases, because they differ on the wire. Some values are written
 * out by hand and others come from the library's factory functions, which are covered that way.
 */
#include <span>

#include <gtest/gtest.h>

#include "../support/protoc.hpp"
#include "tessel/messages/azure_connector_configuration.hpp"
#include "tessel/messages/container_worker_configuration.hpp"
#include "tessel/messages/dataset_sink_configuration.hpp"
#include "tessel/messages/object_store_configurations.hpp"
#include "tessel/messages/sql_worker_configuration.hpp"
#include "tessel/messages/static_content_configuration.hpp"
#include "tessel/messages/synthetic_data_configuration.hpp"

namespace tessel::test {
namespace {

using namespace tessel::messages;

// M cannot be deduced from an array argument, since deduction does not consider the conversion to
// std::span, so callers name it explicitly. The type string must be the message's full name,
// package included; the compiler cannot check that it belongs to M.
template <class M>
void add_cases(ProtocBatch& batch, const std::string& type, std::span<const std::pair<std::string, M>> cases) {
  for (const auto& [text, value] : cases) batch.add(type, text, value);
}

TEST(WorkerConfigurationProtocCrossCheck, ContainerAndStaticContent) {
  ProtocBatch batch("proto");
  // The filled case keeps an empty command word and an empty mount, since an empty repeated
  // element still counts as an element, and sets the memory size to an explicit 0, which differs
  // from leaving it out. Its initialiser is positional, so the values must follow the member order
  // of ContainerConfiguration. 18446744073709551615 is the largest uint64, and 0.25 is exact in
  // binary, so text and float cannot differ by rounding.
  const std::pair<std::string, ContainerWorkerConfiguration> containers[] = {
      {"", ContainerWorkerConfiguration{}},
      {R"(container { command: "python3" command: "" mounts { path: "env_creation.py" dependency: "n" } mounts {}
          output_path: "/output" include_logs_on_error: true include_logs_on_success: true
          minimum_container_memory_size: 0 extra_chunk_cache_size_to_available_memory_ratio: 0.25
          extra_settings { environment_creation {} } })",
       ContainerWorkerConfiguration{ContainerConfiguration{{"python3", ""},
                                                           {MountPoint{"env_creation.py", "n"}, MountPoint{}},
                                                           "/output",
                                                           true,
                                                           true,
                                                           0,
                                                           0.25f,
                                                           ContainerExtraSettings{EnvironmentCreationSettings{}}}}},
      {R"(container { minimum_container_memory_size: 18446744073709551615 extra_settings { list { entries: "a" } } })",
       ContainerWorkerConfiguration{
           ContainerConfiguration{.minimum_container_memory_size = 18446744073709551615u,
                                  .extra_settings = ContainerExtraSettings{ExtraSettingsList{{"a"}}}}}},
      {"container { extra_settings {} }",
       ContainerWorkerConfiguration{ContainerConfiguration{.extra_settings = ContainerExtraSettings{}}}},
  };
  add_cases<ContainerWorkerConfiguration>(batch, "worker_configurations.ContainerWorkerConfiguration", containers);

  // An absent member and the selected but empty member are different messages, hence both "" and
  // "empty {}". The text escapes are octal: \000 and \377 are the bytes 00 and FF. The C++ string
  // needs its explicit length of 2, because construction from the literal alone would stop at the
  // zero byte.
  const std::pair<std::string, StaticContentConfiguration> statics[] = {
      {"", StaticContentConfiguration{}},
      {"empty {}", StaticContentConfiguration{EmptyStaticContent{}}},
      {R"(static_content { content: "\000\377" })",
       StaticContentConfiguration{StaticContent{std::string("\0\xff", 2)}}},
  };
  add_cases<StaticContentConfiguration>(batch, "worker_configurations.StaticContentConfiguration", statics);
  batch.check();
}

TEST(WorkerConfigurationProtocCrossCheck, SqlAndSyntheticData) {
  ProtocBatch batch("proto");
  // A column with a present empty name and a present empty type is followed by a column with
  // neither, so that the two cannot be mixed up. The group size of -5 covers a negative integer,
  // and the last case holds privacy settings that are present although nothing in them is set.
  const std::pair<std::string, SqlWorkerConfiguration> sql[] = {
      {"", SqlWorkerConfiguration{}},
      {R"(validation { tableSchema { namedColumns { name: "a" columnType { primitiveType: FLOAT64 nullable: true } }
          namedColumns { name: "" columnType {} } namedColumns {} } })",
       SqlWorkerConfiguration{
           ValidationConfiguration{TableSchema{{NamedColumn{"a", ColumnType{PrimitiveType::FLOAT64, true}},
                                                NamedColumn{"", ColumnType{}}, NamedColumn{}}}}}},
      {R"(computation { sqlStatement: "SELECT 1" privacySettings { minAggregationGroupSize: -5 }
          constraints { description: "d" } tableDependencyMappings { table: "t" dependency: "n" } })",
       SqlWorkerConfiguration{ComputationConfiguration{
           "SELECT 1", PrivacySettings{-5}, {Constraint{"d"}}, {TableDependencyMapping{"t", "n"}}}}},
      {"computation { privacySettings {} }",
       SqlWorkerConfiguration{ComputationConfiguration{.privacySettings = PrivacySettings{}}}},
  };
  // The SQL messages live in the package compute_sql, unlike the others here, which are in
  // worker_configurations.
  add_cases<SqlWorkerConfiguration>(batch, "compute_sql.SqlWorkerConfiguration", sql);

  // The second column's text names no index, and its value has index 0: a plain number at its
  // default is left out, while the empty type and mask are still present as messages. An epsilon
  // of 1.5 is exact as a float.
  const std::pair<std::string, SyntheticDataConfiguration> synthetic[] = {
      {"", SyntheticDataConfiguration{}},
      {R"(columns { index: -1 column_type { primitiveType: STRING nullable: true } mask { format: 10 } }
          columns { column_type {} mask {} } output_original_data_statistics: true epsilon: 1.5)",
       SyntheticDataConfiguration{{SyntheticColumn{-1, ColumnType{PrimitiveType::STRING, true}, ColumnMask{10}},
                                   SyntheticColumn{0, ColumnType{}, ColumnMask{}}},
                                  true,
                                  1.5f}},
  };
  add_cases<SyntheticDataConfiguration>(batch, "worker_configurations.SyntheticDataConfiguration", synthetic);
  batch.check();
}

TEST(WorkerConfigurationProtocCrossCheck, ObjectStores) {
  ProtocBatch batch("proto");
  // The S3 text names no provider because AwsS3 is the default value; Google Cloud Storage has to
  // be spelled out. Empty strings for region and object key likewise correspond to text without
  // these fields.
  const std::pair<std::string, ObjectStoreImportConfiguration> imports[] = {
      {R"(location { bucket: "b" region: "r" object_key: "k" } credentials_dependency: "c")",
       object_store_import_configuration(ObjectStoreProvider::AwsS3, "b", "r", "k", "c")},
      {R"(location { bucket: "b" } credentials_dependency: "c" provider: GOOGLE_CLOUD_STORAGE)",
       object_store_import_configuration(ObjectStoreProvider::GoogleCloudStorage, "b", "", "", "c")},
  };
  add_cases<ObjectStoreImportConfiguration>(batch, "worker_configurations.ObjectStoreImportConfiguration", imports);

  // One entry for each export kind, then an entry with nothing set. A raw file and a single zipped
  // file carry the object key "k"; the entry for all files of a zip passes no key, and its text
  // has an empty all_files.
  ObjectUploadConfiguration every_kind{
      .uploads = {export_upload_entry("a", {ExportKind::raw}, "k"),
                  export_upload_entry("b", {ExportKind::zip_single_file, "f"}, "k"),
                  export_upload_entry("c", {ExportKind::zip_all_files}, std::nullopt), UploadEntry{}},
      .extra_text = ""};
  every_kind.credentials = NamedCredentials{3};
  // The first two values come from factories, so their texts also pin what the factories fill in.
  // The S3 sink turns the source into a zip of all files and names its credentials by dependency.
  // The Google Cloud Storage export puts the bucket "b" into the endpoint's host name and sets the
  // provider.
  const std::pair<std::string, ObjectUploadConfiguration> uploads[] = {
      {R"(endpoint: "e" region: "r" uploads { source: "s" zip { all_files {} } } credentials_dependency { dependency: "c" })",
       s3_sink_configuration("e", "r", ObjectStoreProvider::AwsS3, "s", "c")},
      {R"(endpoint: "https://b.storage.googleapis.com" uploads { source: "s" raw { object_key: "k" } }
          provider: GOOGLE_CLOUD_STORAGE named_credentials {})",
       google_cloud_storage_export_configuration("b", export_upload_entry("s", {ExportKind::raw}, "k"),
                                                 NamedCredentials{})},
      {R"(uploads { source: "a" raw { object_key: "k" } }
          uploads { source: "b" zip { single_file { object_key: "k" file_name: "f" } } }
          uploads { source: "c" zip { all_files {} } } uploads {}
          named_credentials { service: 3 } extra_text: "")",
       every_kind},
  };
  add_cases<ObjectUploadConfiguration>(batch, "worker_configurations.ObjectUploadConfiguration", uploads);
  batch.check();
}

TEST(WorkerConfigurationProtocCrossCheck, AzureAndDatasetSink) {
  ProtocBatch batch("proto");
  // Built by hand to get a zip_single_file with no single_file inside; the factory call in the
  // table below produces one that carries a file name.
  AzureConnectorConfiguration unnamed_file{"c"};
  unnamed_file.connector = ConnectorExport{AzureExport{"s", "x", AzureZipSingleFile{}}};
  // The first two cases differ only in the connector: none at all against an import that is
  // present with an empty body.
  const std::pair<std::string, AzureConnectorConfiguration> azure[] = {
      {R"(credentials_dependency: "c")", AzureConnectorConfiguration{"c"}},
      {R"(credentials_dependency: "c" import {})", azure_import_configuration("c")},
      {R"(credentials_dependency: "c" export { azure { source: "s" raw {} } })",
       azure_export_configuration("c", "s", {ExportKind::raw})},
      {R"(credentials_dependency: "c" export { azure { source: "s" )"
       R"(zip_single_file { single_file { file_name: "f" } } } })",
       azure_export_configuration("c", "s", {ExportKind::zip_single_file, "f"})},
      {R"(credentials_dependency: "c" export { azure { source: "s" extra_text: "x" zip_single_file {} } })",
       unnamed_file},
  };
  add_cases<AzureConnectorConfiguration>(batch, "worker_configurations.AzureConnectorConfiguration", azure);

  SinkInput raw{"d", "n", RawInput{}};
  SinkInput all{"d", "n", ZipInput{AllZipFiles{}}};
  // The empty dataset name does not appear in the text, but the second file's empty target_name
  // does, because that field is optional and present. Its empty path is a plain string and is left
  // out. The first file has no target name at all.
  SinkInput files{"d", "", ZipInput{ZipFileList{{ZipFile{"a.csv"}, ZipFile{"", ""}, ZipFile{"b", "t"}}}}};
  // The inputs cover raw, each zip member, a zip without a member and an input without a data
  // type. Their order matters, as repeated elements keep their order on the wire.
  const std::pair<std::string, DatasetSinkConfiguration> sinks[] = {
      {"", DatasetSinkConfiguration{}},
      {R"(inputs { dependency: "d" dataset_name: "n" raw {} } inputs { dependency: "d" dataset_name: "n" zip { all {} } }
          inputs { dependency: "d" zip { file_list { files { path: "a.csv" } files { target_name: "" }
          files { path: "b" target_name: "t" } } } } inputs { zip {} } inputs {}
          encryption_key_dependency: "k" dataset_import_id: "" is_key_hex_encoded: true)",
       DatasetSinkConfiguration{
           {raw, all, files, SinkInput{.input_data_type = ZipInput{}}, SinkInput{}}, "k", "", true}},
  };
  add_cases<DatasetSinkConfiguration>(batch, "worker_configurations.DatasetSinkConfiguration", sinks);
  batch.check();
}

}  // namespace
}  // namespace tessel::test
