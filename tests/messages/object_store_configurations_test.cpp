/*
 * Tests the functions that build import and export configurations for object stores: the values
 * they produce, the bucket addresses they derive and the input they refuse. A refusal is a
 * CompileError whose message is compared word for word. The small builders at the top assemble
 * expected values by hand, so that the results are not compared with the output of the same code,
 * and the three export selections are shared by the tests below.
 */
#include "tessel/messages/object_store_configurations.hpp"

#include <functional>
#include <span>

#include <gtest/gtest.h>

#include "tessel/error.hpp"
#include "tessel/messages/azure_connector_configuration.hpp"

namespace tessel::test {
namespace {

using namespace tessel::messages;

struct RefusalCase {
  const char* name;
  // Held as a callable so that the call happens inside the try block of expect_refusals and not
  // while the table is being built.
  std::function<void()> build;
  // A borrowed pointer: a text composed at run time must stay alive until expect_refusals has
  // returned.
  const char* text;
};

// Reaching the line after build() means that nothing was thrown, which is recorded as a failure
// without ending the loop. Only CompileError is caught here, so another exception type does not
// count as a refusal.
void expect_refusals(std::span<const RefusalCase> cases) {
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.build();
      ADD_FAILURE() << "built";
    } catch (const CompileError& e) {
      EXPECT_EQ(e.message(), c.text);
    }
  }
}

UploadEntry raw_upload(std::string source, std::string object_key) {
  UploadEntry upload{.source = std::move(source)};
  upload.format = RawUpload{std::move(object_key)};
  return upload;
}

UploadEntry zip_upload(std::string source, ZipUpload zip) {
  UploadEntry upload{.source = std::move(source)};
  upload.format = std::move(zip);
  return upload;
}

// Takes one upload and puts it into the list that the configuration holds.
ObjectUploadConfiguration upload_configuration(std::string endpoint, std::string region, UploadEntry upload,
                                               ObjectStoreProvider provider, UploadCredentials credentials) {
  return ObjectUploadConfiguration{
      std::move(endpoint), std::move(region), {std::move(upload)}, provider, std::move(credentials)};
}

const ExportSelection raw{ExportKind::raw};
const ExportSelection single_file{ExportKind::zip_single_file, "f"};
const ExportSelection all_files{ExportKind::zip_all_files};

TEST(ObjectStoreConfigurations, RefusalsOfTheNodeCompilers) {
  // The Azure rows fix an order of checks. Both pass no credentials node, yet exporting all files
  // is reported as unsupported while the raw export gets the message about credentials, so the
  // kind of export is looked at first.
  const RefusalCase cases[] = {
      {"import without object key",
       [] { object_store_import_configuration(ObjectStoreProvider::AwsS3, "b", "r", std::nullopt, "c"); },
       "Object key not provided"},
      {"raw export without object key", [] { export_upload_entry("s", raw, std::nullopt); }, "Object key not provided"},
      {"single-file export without object key", [] { export_upload_entry("s", single_file, std::nullopt); },
       "Object key not provided"},
      {"AWS S3 sink without region", [] { s3_sink_configuration("e", "", ObjectStoreProvider::AwsS3, "s", "c"); },
       "AWS S3Sink Computation requires region to be set"},
      {"Azure export of all files, credentials not a node",
       [] { azure_export_configuration(std::nullopt, "s", all_files); },
       "Exporting multiple zip files to Azure is not supported"},
      {"Azure raw export, credentials not a node", [] { azure_export_configuration(std::nullopt, "s", raw); },
       "Azure export worker requires credentials to be specified in terms of a dependency id"},
  };
  expect_refusals(cases);
}

TEST(ObjectStoreConfigurations, Builders) {
  // An empty object key is accepted here, as is an empty region; the refusal is for a key that is
  // absent (std::nullopt).
  EXPECT_EQ(
      object_store_import_configuration(ObjectStoreProvider::GoogleCloudStorage, "b", "", "", "c"),
      (ObjectStoreImportConfiguration{ObjectLocation{"b", "", ""}, "c", ObjectStoreProvider::GoogleCloudStorage}));
  // The sink writes all files of its zip, and Google Cloud Storage needs no region, whereas the
  // same empty region is refused for AWS S3.
  EXPECT_EQ(s3_sink_configuration("", "", ObjectStoreProvider::GoogleCloudStorage, "s", "c"),
            upload_configuration("", "", zip_upload("s", ZipUpload{AllFilesUpload{}}),
                                 ObjectStoreProvider::GoogleCloudStorage, CredentialsDependency{"c"}));

  EXPECT_EQ(export_upload_entry("s", raw, ""), raw_upload("s", ""));
  EXPECT_EQ(export_upload_entry("s", single_file, "k"), zip_upload("s", ZipUpload{SingleFileUpload{"k", "f"}}));
  EXPECT_EQ(export_upload_entry("s", all_files, std::nullopt), zip_upload("s", ZipUpload{AllFilesUpload{}}));
  // Exporting all files has no use for an object key, so a given one makes no difference to the
  // result.
  EXPECT_EQ(export_upload_entry("s", all_files, "k"), export_upload_entry("s", all_files, std::nullopt));

  // The caller passes only bucket and region; the endpoint is derived from them. The Google
  // variant below takes no region and leaves that field empty.
  EXPECT_EQ(aws_s3_export_configuration("b", "r", raw_upload("s", "k"), CredentialsDependency{"c"}),
            upload_configuration("https://b.s3.r.amazonaws.com", "r", raw_upload("s", "k"), ObjectStoreProvider::AwsS3,
                                 CredentialsDependency{"c"}));
  EXPECT_EQ(google_cloud_storage_export_configuration("b", raw_upload("s", "k"), NamedCredentials{}),
            upload_configuration("https://b.storage.googleapis.com", "", raw_upload("s", "k"),
                                 ObjectStoreProvider::GoogleCloudStorage, NamedCredentials{}));
}

TEST(ObjectStoreConfigurations, BucketAddresses) {
  EXPECT_EQ(aws_s3_bucket_endpoint("My-bucket.v2_x", "eu-west-1"), "https://My-bucket.v2_x.s3.eu-west-1.amazonaws.com");
  // An empty region passes the character check and leaves two dots in a row; it is
  // s3_sink_configuration that insists on a region.
  EXPECT_EQ(aws_s3_bucket_endpoint("b", ""), "https://b.s3..amazonaws.com");
  EXPECT_EQ(aws_s3_bucket_endpoint("b", "us-gov-east-1"), "https://b.s3.us-gov-east-1.amazonaws.com");
  EXPECT_EQ(google_cloud_storage_bucket_endpoint("my_bucket.example"),
            "https://my_bucket.example.storage.googleapis.com");
  EXPECT_NE(aws_s3_bucket_endpoint("b", "eu-west-1"), aws_s3_bucket_endpoint("b", "eu-west-2"));
}

// A refused name and how the error text quotes it.
struct NameCase {
  std::string name;
  // Includes the surrounding quotes. Tab and backslash appear as escapes, while é stays as its two
  // UTF-8 bytes.
  std::string quoted;
};

TEST(ObjectStoreConfigurations, NamesThatWouldRedirectTheUploadAreRefused) {
  const char* const bucket_rule = R"(: only letters, digits, ".", "-" and "_" are allowed)";
  const char* const region_rule = R"(: only lower-case letters, digits and "-" are allowed)";
  const NameCase buckets[] = {
      {"evil.com/x", R"("evil.com/x")"},
      {"user@evil.com", R"("user@evil.com")"},
      {"b#", R"("b#")"},
      {"b?x=1", R"("b?x=1")"},
      {"evil.com:443", R"("evil.com:443")"},
      {"a b", R"("a b")"},
      {"a\tb", R"("a\tb")"},
      {"\xc3\xa9", "\"\xc3\xa9\""},
      {"b\\c", R"("b\\c")"},
  };
  for (const NameCase& c : buckets) {
    const std::string& bucket = c.name;
    SCOPED_TRACE(bucket);
    // Declared before the cases because they keep pointers into it through c_str().
    const std::string text = "Invalid bucket name " + c.quoted + bucket_rule;
    // The name is checked on each way into an address, and the exports must give the same text as
    // the address functions. Their upload and credentials are left empty because the name is
    // refused regardless of them.
    const RefusalCase cases[] = {
        {"AWS S3 address", [&] { aws_s3_bucket_endpoint(bucket, "r"); }, text.c_str()},
        {"Google Cloud Storage address", [&] { google_cloud_storage_bucket_endpoint(bucket); }, text.c_str()},
        {"AWS S3 export", [&] { aws_s3_export_configuration(bucket, "r", {}, {}); }, text.c_str()},
        {"Google Cloud Storage export", [&] { google_cloud_storage_export_configuration(bucket, {}, {}); },
         text.c_str()},
    };
    expect_refusals(cases);
  }

  // The rule is stricter than for buckets: upper-case letters and dots, both fine in a bucket
  // name, are refused in a region.
  const NameCase regions[] = {
      {"EU-west-1", R"("EU-west-1")"}, {"eu.evil.com", R"("eu.evil.com")"},
      {"eu/x", R"("eu/x")"},           {"eu@x", R"("eu@x")"},
      {"eu 1", R"("eu 1")"},           {"eu\n", R"("eu\n")"},
  };
  for (const NameCase& c : regions) {
    const std::string& region = c.name;
    SCOPED_TRACE(region);
    const std::string text = "Invalid region " + c.quoted + region_rule;
    const RefusalCase cases[] = {
        {"endpoint", [&] { aws_s3_bucket_endpoint("b", region); }, text.c_str()},
        {"export", [&] { aws_s3_export_configuration("b", region, {}, {}); }, text.c_str()},
    };
    expect_refusals(cases);
  }
}

}  // namespace
}  // namespace tessel::test
