/*
 * Compares the encoded bytes of worker configurations with hexadecimal strings written out by
 * hand. Each test fills a table of ConfigCase rows, whose bytes come either from the encode_*
 * functions or from config(), and passes it to expect_configs. Where a configuration can also be
 * written without the codec or from encoded parts, that result is compared with the encoding of
 * the whole message instead. The expected strings start with the varint length of the body, so a
 * change to a nested message shifts each length around it.
 */
#include <limits>
#include <span>

#include <gtest/gtest.h>

#include "../support/message_cases.hpp"
#include "tessel/messages/azure_connector_configuration.hpp"
#include "tessel/messages/container_worker_configuration.hpp"
#include "tessel/messages/dataset_sink_configuration.hpp"
#include "tessel/messages/object_store_configurations.hpp"
#include "tessel/messages/sql_worker_configuration.hpp"
#include "tessel/messages/static_content_configuration.hpp"
#include "tessel/messages/synthetic_data_configuration.hpp"
#include "tessel/proto/codec.hpp"

namespace tessel::test {
namespace {

using namespace tessel::messages;

// A branch node's whole `config` bytes against their hexadecimal form.
struct ConfigCase {
  // Shown in the failure output through SCOPED_TRACE, so it should tell the rows of one table
  // apart.
  const char* name;
  std::string config;
  // Includes the length prefix: "02 12 00" is a body of two bytes, and a message with nothing to
  // write is "00", not an empty string.
  const char* expected;
};

// Shared by the tables in this file. EXPECT_EQ does not stop at a mismatch, so one run reports
// each failing row.
void expect_configs(std::span<const ConfigCase> cases) {
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected text goes through from_hex and back, so both sides have the same notation and a
    // failure prints readable hex instead of raw bytes.
    EXPECT_EQ(to_hex(c.config), to_hex(from_hex(c.expected)));
  }
}

// Encodes through the generic codec, length prefix included. It serves messages that have no
// encode function of their own in these tests, and states no dedicated function is used for, such
// as a configuration without a member.
template <class M>
std::string config(const M& configuration) {
  return proto::encode_length_delimited(configuration);
}

// Smallest container used as a base by several rows: one command word and an output path, with the
// optional fields absent. A row that sets one more field then shows just that field's bytes at the
// end.
ContainerConfiguration script(std::string command, std::string output_path) {
  return ContainerConfiguration{.command = {std::move(command)}, .output_path = std::move(output_path)};
}

TEST(WorkerConfiguration, StaticContent) {
  // Selects the oneof's first member, which is empty. It encodes as "0A 00", while the row with no
  // member has no bytes after its length.
  StaticContentConfiguration first_member;
  first_member.configuration = EmptyStaticContent{};
  // Traced for "abc": the text takes 0A 03 and three bytes, 5 in all; field 2 wraps them as 12 05,
  // which makes a body of 7. For an empty file the content field disappears, but field 2 remains
  // as 12 00, so the member is still selected.
  const ConfigCase cases[] = {
      {"the file abc", encode_static_content_config("abc"), "07 12 05 0A 03 61 62 63"},
      {"an empty file", encode_static_content_config(""), "02 12 00"},
      {"no member", config(StaticContentConfiguration{}), "00"},
      {"member 1", config(first_member), "02 0A 00"},
  };
  expect_configs(cases);
  // Written without the codec, the bytes are the codec's where a length takes one, two or three bytes, and where
  // the string outgrows its inline room by less than twice it.
  for (const std::size_t size : {std::size_t{1}, std::size_t{12}, std::size_t{23}, std::size_t{124}, std::size_t{125},
                                 std::size_t{126}, std::size_t{127}, std::size_t{128}, std::size_t{20'000}}) {
    // The sizes sit around the points where a length grows to two bytes. With 124 characters the
    // inner message has 126 bytes and the body 128, so only the outer length takes two. With 126
    // the inner message reaches 128 and its length grows too, and with 128 the string's own length
    // follows. At 20000 the three lengths are above 16383 and take three bytes each.
    const std::string content(size, 'c');
    StaticContentConfiguration holding;
    holding.configuration = StaticContent{content};
    EXPECT_EQ(encode_static_content_config(content), config(holding)) << size;
  }
}

TEST(WorkerConfiguration, Container) {
  ContainerConfiguration logs = script("a", "/o");
  logs.include_logs_on_error = true;
  ContainerConfiguration memory = script("a", "/o");
  // Present although 0, so it must be written: the row ends in 30 00. Leaving the member unset
  // would give the bytes of the plain script.
  memory.minimum_container_memory_size = 0;
  // The key 3D is 7 * 8 + 5, field 7 with wire type 5, which is a fixed four-byte value. The ratio
  // is optional, so 0.0 is written here, unlike the plain epsilon in the SyntheticData test.
  ContainerConfiguration ratio{.extra_chunk_cache_size_to_available_memory_ratio = 0.0f};
  ContainerConfiguration settings_without_member{.extra_settings = ContainerExtraSettings{}};
  // Covers the field order and the multi-byte values at once. 300 is 2 * 128 + 44 and becomes AC
  // 02; 0.5f is 3F000000, stored with the low byte first. The container body adds up to 33 bytes
  // (21), and its key and length make it 35 (23).
  ContainerConfiguration every_field{.command = {"", "b"},
                                     .mounts = {MountPoint{"p", "d"}},
                                     .output_path = "/o",
                                     .include_logs_on_error = true,
                                     .include_logs_on_success = true,
                                     .minimum_container_memory_size = 300,
                                     .extra_chunk_cache_size_to_available_memory_ratio = 0.5f,
                                     .extra_settings = ContainerExtraSettings{EnvironmentCreationSettings{}}};
  const ConfigCase cases[] = {
      {"command a and output /o", encode_container_worker_config(script("a", "/o")), "09 0A 07 0A 01 61 1A 02 2F 6F"},
      {"logs on error", encode_container_worker_config(logs), "0B 0A 09 0A 01 61 1A 02 2F 6F 20 01"},
      {"minimum memory present as 0", encode_container_worker_config(memory), "0B 0A 09 0A 01 61 1A 02 2F 6F 30 00"},
      {"ratio present as 0.0: key 3D and four bytes", encode_container_worker_config(ratio), "07 0A 05 3D 00 00 00 00"},
      {"extra settings without a member", encode_container_worker_config(settings_without_member), "04 0A 02 42 00"},
      {"every field, empty command word included", encode_container_worker_config(every_field),
       "23 0A 21 0A 00 0A 01 62 12 06 0A 01 70 12 01 64 1A 02 2F 6F 20 01 28 01 30 AC 02 3D 00 00 00 3F 42 02 0A 00"},
      {"container absent", config(ContainerWorkerConfiguration{}), "00"},
  };
  expect_configs(cases);
}

// Built from encoded parts and mount views, a container configuration has the bytes of the
// whole message, also where the lengths take two bytes and where a part or a mount's string is empty.
TEST(WorkerConfiguration, ContainerFromParts) {
  // Uses encode, not encode_length_delimited: a part carries no length of its own, so parts can be
  // joined into one message body.
  const auto part = [](ContainerConfiguration c) { return proto::encode(c); };
  const std::vector<std::string> long_command = {std::string(200, 'x'), "-c"};
  // Besides ordinary mounts, one has an empty path and a dependency long enough for a two-byte
  // length, and one has an empty dependency. Empty strings are left out of a mount, which changes
  // its length.
  const std::vector<MountPoint> mounts = {{"a", "node_a"}, {"b", "node_b"}, {"", std::string(200, 'd')}, {"e", ""}};
  const ContainerConfiguration wholes[] = {
      {.command = long_command, .mounts = mounts, .output_path = "/output", .include_logs_on_success = true},
      {.command = {"cp"}, .output_path = "/output", .include_logs_on_error = true},
      {.mounts = mounts},
  };
  // Splits each container at its mounts, which are field 2: the command, field 1, goes before them
  // and the remaining fields after them. In the last container both parts encode to nothing.
  for (const ContainerConfiguration& whole : wholes) {
    const std::string command = part({.command = whole.command});
    // Copies just the output path and the two log flags. A container in the table that sets a
    // further field, such as the memory size, needs it added here, or the two encodings will
    // differ.
    const std::string rest = part({.output_path = whole.output_path,
                                   .include_logs_on_error = whole.include_logs_on_error,
                                   .include_logs_on_success = whole.include_logs_on_success});
    std::vector<MountView> views;
    for (const MountPoint& mount : whole.mounts) views.push_back({mount.path, mount.dependency});
    EXPECT_EQ(to_hex(encode_container_worker_config(command, views, rest)),
              to_hex(encode_container_worker_config(whole)));
  }
}

TEST(WorkerConfiguration, Sql) {
  // These two wrappers put the value into the oneof and frame it, so that a row can give the
  // fields with designated initialisers. Computation is member 2 (key 12) and validation member 1
  // (key 0A).
  const auto computation = [](ComputationConfiguration c) {
    SqlWorkerConfiguration s;
    s.configuration = std::move(c);
    return config(s);
  };
  const auto validation = [](ValidationConfiguration v) {
    SqlWorkerConfiguration s;
    s.configuration = std::move(v);
    return config(s);
  };
  const TableSchema one_column{{NamedColumn{"c", ColumnType{PrimitiveType::STRING, true}}}};
  // Name and type are both present at their defaults, so the column is 0A 00 12 00 rather than
  // empty.
  const TableSchema present_defaults{{NamedColumn{"", ColumnType{}}}};
  // A negative group size is sign-extended to 64 bits, so -1 takes nine bytes FF and a final 01.
  // With its key that is 11 bytes (0B), then 13 (0D) with the privacy settings around it and 15
  // (0F) with the computation. No statement appears there, as an empty one is left out.
  const ConfigCase cases[] = {
      {"statement x", computation({.sqlStatement = "x"}), "05 12 03 0A 01 78"},
      {"statement x with a privacy filter of 0",
       computation({.sqlStatement = "x", .privacySettings = PrivacySettings{}}), "07 12 05 0A 01 78 12 00"},
      {"every computation field",
       computation({"s", PrivacySettings{5}, {Constraint{"d"}}, {TableDependencyMapping{"t", "d"}}}),
       "16 12 14 0A 01 73 12 02 08 05 1A 03 0A 01 64 22 06 0A 01 74 12 01 64"},
      {"minimum group size -1 takes ten bytes", computation({.privacySettings = PrivacySettings{-1}}),
       "0F 12 0D 12 0B 08 FF FF FF FF FF FF FF FF FF 01"},
      {"validation without table schema", validation({}), "02 0A 00"},
      {"validation of a nullable string column", validation({one_column}),
       "0F 0A 0D 0A 0B 0A 09 0A 01 63 12 04 08 01 10 01"},
      {"column name and type present at their defaults", validation({present_defaults}),
       "0A 0A 08 0A 06 0A 04 0A 00 12 00"},
      {"no member", config(SqlWorkerConfiguration{}), "00"},
  };
  expect_configs(cases);
}

TEST(WorkerConfiguration, SyntheticData) {
  const SyntheticColumn masked{2, ColumnType{PrimitiveType::FLOAT64, true}, ColumnMask{7}};
  // Epsilon has no presence of its own, so a value equal to zero is left out. That includes -0.0,
  // which compares equal to 0.0 despite its different bits, while NaN compares unequal to zero and
  // is written. In the masked row the column takes 12 bytes (0C), and with its key, its length and
  // the statistics flag the body has 16 (10).
  const ConfigCase cases[] = {
      {"nothing masked, epsilon 0.0", config(SyntheticDataConfiguration{}), "00"},
      {"epsilon 1.0: key 1D and four bytes", config(SyntheticDataConfiguration{.epsilon = 1.0f}), "05 1D 00 00 80 3F"},
      {"epsilon NaN is written", config(SyntheticDataConfiguration{.epsilon = std::numeric_limits<float>::quiet_NaN()}),
       "05 1D 00 00 C0 7F"},
      {"epsilon -0.0 is not written", config(SyntheticDataConfiguration{.epsilon = -0.0f}), "00"},
      {"one masked column and statistics",
       config(SyntheticDataConfiguration{.columns = {masked}, .output_original_data_statistics = true}),
       "10 0A 0C 08 02 12 04 08 02 10 01 1A 02 08 07 10 01"},
      {"column type and mask present at their defaults",
       config(SyntheticDataConfiguration{.columns = {SyntheticColumn{0, ColumnType{}, ColumnMask{}}}}),
       "06 0A 04 12 00 1A 00"},
  };
  expect_configs(cases);
}

TEST(WorkerConfiguration, ObjectStore) {
  // Both members are present without content: the credentials give 3A 00 and the text 42 00.
  // Neither may be dropped as a default.
  ObjectUploadConfiguration named_credentials{.extra_text = ""};
  named_credentials.credentials = NamedCredentials{};
  const UploadEntry zip_without_member{.format = ZipUpload{}};
  // AwsS3 is the provider's zero value and is not written, while Google Cloud Storage ends the
  // body with 18 01. The sink row shows the same for a provider handed to the factory. An upload
  // entry without a format keeps its own key and a length of 0, since it is an element of a
  // repeated field.
  const ConfigCase cases[] = {
      {"import from AWS S3",
       config(ObjectStoreImportConfiguration{ObjectLocation{"b", "r", "k"}, "c", ObjectStoreProvider::AwsS3}),
       "0E 0A 09 0A 01 62 12 01 72 1A 01 6B 12 01 63"},
      {"import from Google Cloud Storage",
       config(
           ObjectStoreImportConfiguration{ObjectLocation{"b", "", "k"}, "c", ObjectStoreProvider::GoogleCloudStorage}),
       "0D 0A 06 0A 01 62 1A 01 6B 12 01 63 18 01"},
      {"S3 sink: endpoint, region, all files, credentials node; no field 3",
       config(s3_sink_configuration("e", "r", ObjectStoreProvider::AwsS3, "s", "c")),
       "14 0A 01 65 12 01 72 22 07 0A 01 73 12 02 12 00 32 03 0A 01 63"},
      {"named credentials of service 0 and an empty field 8", config(named_credentials), "04 3A 00 42 00"},
      {"upload entry without a format", config(ObjectUploadConfiguration{.uploads = {UploadEntry{}}}), "02 22 00"},
      {"zip upload without a member", config(ObjectUploadConfiguration{.uploads = {zip_without_member}}),
       "04 22 02 12 00"},
  };
  expect_configs(cases);
}

TEST(WorkerConfiguration, AzureConnector) {
  AzureConnectorConfiguration empty_export;
  // These three values are present but empty one level deeper each time: the export, then the
  // Azure body, then the zip format. Each level adds a key and a length, giving 02 1A 00, then 04
  // 1A 02 0A 00, then 06 1A 04 0A 02 22 00.
  empty_export.connector.emplace<ConnectorExport>();
  AzureConnectorConfiguration empty_azure_export;
  empty_azure_export.connector = ConnectorExport{AzureExport{}};
  AzureConnectorConfiguration file_absent;
  file_absent.connector = ConnectorExport{AzureExport{.format = AzureZipSingleFile{}}};
  const ConfigCase cases[] = {
      {"import", config(azure_import_configuration("c")), "05 0A 01 63 12 00"},
      {"no member: field 1 alone", config(AzureConnectorConfiguration{"c"}), "03 0A 01 63"},
      {"export with an empty body", config(empty_export), "02 1A 00"},
      {"Azure export with an empty body", config(empty_azure_export), "04 1A 02 0A 00"},
      {"raw export", config(azure_export_configuration("c", "s", {ExportKind::raw})),
       "0C 0A 01 63 1A 07 0A 05 0A 01 73 1A 00"},
      {"single file of a zip", config(azure_export_configuration("c", "s", {ExportKind::zip_single_file, "f"})),
       "11 0A 01 63 1A 0C 0A 0A 0A 01 73 22 05 0A 03 0A 01 66"},
      {"single file absent", config(file_absent), "06 1A 04 0A 02 22 00"},
  };
  expect_configs(cases);
}

TEST(WorkerConfiguration, DatasetSink) {
  // Frames a configuration that holds this one input, so the leading bytes of a row are the
  // configuration's length, key 0A and the input's length.
  const auto sink = [](SinkInput input) { return config(DatasetSinkConfiguration{.inputs = {std::move(input)}}); };
  const auto zip = [](std::string dependency, ZipInput zip_input) {
    SinkInput input{.dependency = std::move(dependency)};
    input.input_data_type = std::move(zip_input);
    return input;
  };
  SinkInput raw{.dependency = "d", .dataset_name = "n"};
  raw.input_data_type = RawInput{};
  // The first file has no target name and writes just its path; the second adds 12 01 74 for the
  // optional name.
  const ZipFileList two_files{{ZipFile{"a"}, ZipFile{"b", "t"}}};
  // A zip of all files and a zip with an empty file list both have an empty member body and differ
  // only in the member's key, 0A against 12. Losing the difference would turn "no files listed"
  // into "all files". The empty import id is optional and present, so it is written as 1A 00.
  const ConfigCase cases[] = {
      {"raw input and key node", config(DatasetSinkConfiguration{.inputs = {raw}, .encryption_key_dependency = "k"}),
       "0D 0A 08 0A 01 64 12 01 6E 1A 00 12 01 6B"},
      {"zip of all files: 22 02 0A 00", sink(zip("d", ZipInput{AllZipFiles{}})), "09 0A 07 0A 01 64 22 02 0A 00"},
      {"zip of an empty file list differs from all files", sink(zip("d", ZipInput{ZipFileList{}})),
       "09 0A 07 0A 01 64 22 02 12 00"},
      {"zip without a member", sink(zip("", ZipInput{})), "04 0A 02 22 00"},
      {"zip of two files, the second with its optional name", sink(zip("", ZipInput{two_files})),
       "13 0A 11 22 0F 12 0D 0A 03 0A 01 61 0A 06 0A 01 62 12 01 74"},
      {"input without a data type", sink(SinkInput{}), "02 0A 00"},
      {"empty import id present, hex-encoded key",
       config(DatasetSinkConfiguration{.dataset_import_id = "", .is_key_hex_encoded = true}), "04 1A 00 20 01"},
      {"import id absent, key not hex-encoded", config(DatasetSinkConfiguration{}), "00"},
  };
  expect_configs(cases);

  // The body length of an input: its strings, then 4 bytes for a zip of all files, 2 for raw
  // or a zip without member, 0 without data type.
  const std::pair<SinkInput, std::size_t> lengths[] = {
      {SinkInput{}, 0},
      {SinkInput{.dependency = "d", .dataset_name = "n"}, 6},
      {zip("", ZipInput{AllZipFiles{}}), 4},
      {zip("", ZipInput{}), 2},
      {SinkInput{.input_data_type = RawInput{}}, 2},
      {zip("d", ZipInput{ZipFileList{{ZipFile{"ab"}, ZipFile{"", ""}}}}), 17},
  };
  // Checks the length without its prefix. For the last input, the file "ab" takes 4 bytes and the
  // file with a present empty name 2, which become 6 and 4 as list elements. The list of 10
  // becomes 12 inside the zip and 14 inside the input, and the dependency "d" adds 3, which gives
  // 17.
  for (const auto& [input, length] : lengths) EXPECT_EQ(proto::encoded_length(input), length) << length;
}

}  // namespace
}  // namespace tessel::test
