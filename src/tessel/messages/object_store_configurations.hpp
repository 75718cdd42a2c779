#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/messages/export_selection.hpp"
#include "tessel/proto/schema.hpp"

// The configurations of the object store workers: the import of one object from a bucket,
// and the upload of a node's output (S3 sinks and export connectors), with the builders
// that the node compilers call and the refusals they raise.
namespace tessel::messages {

enum class ObjectStoreProvider : std::int32_t { AwsS3 = 0, GoogleCloudStorage = 1 };

constexpr auto describe(proto::Of<ObjectStoreProvider>) {
  using enum ObjectStoreProvider;
  return proto::enumeration<ObjectStoreProvider>({{AwsS3, "AwsS3"}, {GoogleCloudStorage, "GoogleCloudStorage"}});
}

struct ObjectLocation {
  std::string bucket{};
  std::string region{};  // empty for Google Cloud Storage
  std::string object_key{};
  bool operator==(const ObjectLocation&) const = default;
};

constexpr auto describe(proto::Of<ObjectLocation>) {
  using M = ObjectLocation;
  return proto::message("ObjectLocation", proto::string(1, "bucket", &M::bucket),
                        proto::string(2, "region", &M::region), proto::string(3, "object_key", &M::object_key));
}

struct ObjectStoreImportConfiguration {
  std::optional<ObjectLocation> location{};
  std::string credentials_dependency{};
  ObjectStoreProvider provider = ObjectStoreProvider::AwsS3;
  bool operator==(const ObjectStoreImportConfiguration&) const = default;
};

constexpr auto describe(proto::Of<ObjectStoreImportConfiguration>) {
  using M = ObjectStoreImportConfiguration;
  return proto::message("ObjectStoreImportConfiguration", proto::field(1, "location", &M::location),
                        proto::string(2, "credentials_dependency", &M::credentials_dependency),
                        proto::field(3, "provider", &M::provider));
}

struct SingleFileUpload {
  std::string object_key{};
  std::string file_name{};  // the file of the output that is zipped
  bool operator==(const SingleFileUpload&) const = default;
};

constexpr auto describe(proto::Of<SingleFileUpload>) {
  using M = SingleFileUpload;
  return proto::message("SingleFileUpload", proto::string(1, "object_key", &M::object_key),
                        proto::string(2, "file_name", &M::file_name));
}

struct AllFilesUpload {
  bool operator==(const AllFilesUpload&) const = default;
};
constexpr auto describe(proto::Of<AllFilesUpload>) { return proto::message("AllFilesUpload"); }

struct ZipUpload {
  proto::Oneof<SingleFileUpload, AllFilesUpload> files{};
  bool operator==(const ZipUpload&) const = default;
};

constexpr auto describe(proto::Of<ZipUpload>) {
  using M = ZipUpload;
  return proto::message("ZipUpload",
                        proto::oneof("files", &M::files, proto::member(1, "SingleFile"), proto::member(2, "AllFiles")));
}

struct RawUpload {
  std::string object_key{};
  bool operator==(const RawUpload&) const = default;
};

constexpr auto describe(proto::Of<RawUpload>) {
  using M = RawUpload;
  return proto::message("RawUpload", proto::string(1, "object_key", &M::object_key));
}

struct UploadEntry {
  std::string source{};  // the compute node whose output is uploaded
  proto::Oneof<ZipUpload, RawUpload> format{};
  bool operator==(const UploadEntry&) const = default;
};

constexpr auto describe(proto::Of<UploadEntry>) {
  using M = UploadEntry;
  return proto::message("UploadEntry", proto::string(1, "source", &M::source),
                        proto::oneof("format", &M::format, proto::member(2, "Zip"), proto::member(3, "Raw")));
}

struct CredentialsDependency {
  std::string dependency{};  // the compute node that provides the credentials
  bool operator==(const CredentialsDependency&) const = default;
};

constexpr auto describe(proto::Of<CredentialsDependency>) {
  using M = CredentialsDependency;
  return proto::message("CredentialsDependency", proto::string(1, "dependency", &M::dependency));
}

// Credentials of a service known by number instead of a node's output.
struct NamedCredentials {
  std::int32_t service = 0;
  bool operator==(const NamedCredentials&) const = default;
};

constexpr auto describe(proto::Of<NamedCredentials>) {
  using M = NamedCredentials;
  return proto::message("NamedCredentials", proto::field(1, "service", &M::service));
}

using UploadCredentials = proto::Oneof<CredentialsDependency, NamedCredentials>;

// There is no field 3.
struct ObjectUploadConfiguration {
  std::string endpoint{};
  std::string region{};
  std::vector<UploadEntry> uploads{};
  ObjectStoreProvider provider = ObjectStoreProvider::AwsS3;
  UploadCredentials credentials{};
  std::optional<std::string> extra_text{};  // left absent
  bool operator==(const ObjectUploadConfiguration&) const = default;
};

constexpr auto describe(proto::Of<ObjectUploadConfiguration>) {
  using M = ObjectUploadConfiguration;
  return proto::message("ObjectUploadConfiguration", proto::string(1, "endpoint", &M::endpoint),
                        proto::string(2, "region", &M::region), proto::field(4, "uploads", &M::uploads),
                        proto::field(5, "provider", &M::provider),
                        proto::oneof("credentials", &M::credentials, proto::member(6, "CredentialsDependency"),
                                     proto::member(7, "NamedCredentials")),
                        proto::string(8, "extra_text", &M::extra_text));
}

// The object key of an import or of an export that needs one; without one, fails with
// CompileError "Object key not provided".
const std::string& require_object_key(const std::optional<std::string>& object_key);

// The import of `object_key` from `bucket` (in `region` for AWS S3, else empty). Fails as
// require_object_key does. Bucket and region are taken as they are: no address is built.
ObjectStoreImportConfiguration object_store_import_configuration(ObjectStoreProvider provider, std::string bucket,
                                                                 std::string region,
                                                                 const std::optional<std::string>& object_key,
                                                                 std::string credentials_dependency);

// An S3 sink: all files of the output of `source`, zipped, to `endpoint` as given, with
// the credentials of the node `credentials_dependency`. An AWS S3 sink without region
// fails with CompileError "AWS S3Sink Computation requires region to be set".
ObjectUploadConfiguration s3_sink_configuration(std::string endpoint, std::string region, ObjectStoreProvider provider,
                                                std::string source, std::string credentials_dependency);

// The upload entry of an export of the output of `source`. Raw and single-file exports
// need the object key (require_object_key); an all-files export ignores it.
UploadEntry export_upload_entry(std::string source, const ExportSelection& selection,
                                const std::optional<std::string>& object_key);

// The web addresses of a bucket (virtual-hosted style, no path). Only names that keep the
// address at the provider are accepted: a bucket of letters, digits, ".", "-" and "_", a
// region of lower-case letters, digits and "-" (either may be empty); anything else fails
// with a CompileError naming the value.
std::string aws_s3_bucket_endpoint(std::string_view bucket, std::string_view region);
std::string google_cloud_storage_bucket_endpoint(std::string_view bucket);

// The export of `upload` to a bucket: at AWS S3 with its region (in the address and in
// field 2), at Google Cloud Storage without one. Fail as the endpoint builders do.
ObjectUploadConfiguration aws_s3_export_configuration(std::string_view bucket, std::string region, UploadEntry upload,
                                                      UploadCredentials credentials);
ObjectUploadConfiguration google_cloud_storage_export_configuration(std::string_view bucket, UploadEntry upload,
                                                                    UploadCredentials credentials);

}  // namespace tessel::messages
