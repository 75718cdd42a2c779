#include "tessel/messages/object_store_configurations.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "tessel/error.hpp"
#include "tessel/util/bounded_text.hpp"
#include "tessel/util/debug_quote.hpp"

namespace tessel::messages {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_letter(char c) { return is_lower(c) || (c >= 'A' && c <= 'Z'); }

bool is_bucket_char(char c) { return is_letter(c) || is_digit(c) || c == '.' || c == '-' || c == '_'; }
bool is_region_char(char c) { return is_lower(c) || is_digit(c) || c == '-'; }

// A name that goes into the host of an upload address may not carry anything that would
// move the host or start a path, user part, query or fragment.
void check_address_part(std::string_view what, std::string_view value, bool (*allowed)(char), std::string_view rule) {
  if (!std::all_of(value.begin(), value.end(), allowed)) {
    throw CompileError(
        fmt::format("Invalid {} {}: only {} are allowed", what, util::bounded_debug_quoted(value), rule));
  }
}

void check_bucket(std::string_view bucket) {
  check_address_part("bucket name", bucket, is_bucket_char, R"(letters, digits, ".", "-" and "_")");
}

void check_region(std::string_view region) {
  check_address_part("region", region, is_region_char, R"(lower-case letters, digits and "-")");
}

ObjectUploadConfiguration export_configuration(std::string endpoint, std::string region, ObjectStoreProvider provider,
                                               UploadEntry upload, UploadCredentials credentials) {
  ObjectUploadConfiguration configuration{.endpoint = std::move(endpoint), .region = std::move(region)};
  configuration.uploads.push_back(std::move(upload));
  configuration.provider = provider;
  configuration.credentials = std::move(credentials);
  return configuration;
}

}  // namespace

const std::string& require_object_key(const std::optional<std::string>& object_key) {
  if (!object_key) throw CompileError("Object key not provided");
  return *object_key;
}

ObjectStoreImportConfiguration object_store_import_configuration(ObjectStoreProvider provider, std::string bucket,
                                                                 std::string region,
                                                                 const std::optional<std::string>& object_key,
                                                                 std::string credentials_dependency) {
  return ObjectStoreImportConfiguration{
      .location = ObjectLocation{std::move(bucket), std::move(region), require_object_key(object_key)},
      .credentials_dependency = std::move(credentials_dependency),
      .provider = provider,
  };
}

ObjectUploadConfiguration s3_sink_configuration(std::string endpoint, std::string region, ObjectStoreProvider provider,
                                                std::string source, std::string credentials_dependency) {
  if (provider == ObjectStoreProvider::AwsS3 && region.empty()) {
    throw CompileError("AWS S3Sink Computation requires region to be set");
  }
  UploadEntry upload{.source = std::move(source)};
  upload.format = ZipUpload{AllFilesUpload{}};
  return export_configuration(std::move(endpoint), std::move(region), provider, std::move(upload),
                              CredentialsDependency{std::move(credentials_dependency)});
}

UploadEntry export_upload_entry(std::string source, const ExportSelection& selection,
                                const std::optional<std::string>& object_key) {
  UploadEntry upload{.source = std::move(source)};
  switch (selection.kind) {
    case ExportKind::raw:
      upload.format = RawUpload{require_object_key(object_key)};
      break;
    case ExportKind::zip_single_file:
      upload.format = ZipUpload{SingleFileUpload{require_object_key(object_key), selection.file_name}};
      break;
    case ExportKind::zip_all_files:
      upload.format = ZipUpload{AllFilesUpload{}};
      break;
  }
  return upload;
}

std::string aws_s3_bucket_endpoint(std::string_view bucket, std::string_view region) {
  check_bucket(bucket);
  check_region(region);
  return fmt::format("https://{}.s3.{}.amazonaws.com", bucket, region);
}

std::string google_cloud_storage_bucket_endpoint(std::string_view bucket) {
  check_bucket(bucket);
  return fmt::format("https://{}.storage.googleapis.com", bucket);
}

ObjectUploadConfiguration aws_s3_export_configuration(std::string_view bucket, std::string region, UploadEntry upload,
                                                      UploadCredentials credentials) {
  std::string endpoint = aws_s3_bucket_endpoint(bucket, region);
  return export_configuration(std::move(endpoint), std::move(region), ObjectStoreProvider::AwsS3, std::move(upload),
                              std::move(credentials));
}

ObjectUploadConfiguration google_cloud_storage_export_configuration(std::string_view bucket, UploadEntry upload,
                                                                    UploadCredentials credentials) {
  return export_configuration(google_cloud_storage_bucket_endpoint(bucket), "", ObjectStoreProvider::GoogleCloudStorage,
                              std::move(upload), std::move(credentials));
}

}  // namespace tessel::messages
