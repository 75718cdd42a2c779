/*
 * Models the sink's settings as structs with defaulted equality, each with a describe that gives
 * its fields their numbers and names. The configuration lists inputs; an input names a node and a
 * dataset and chooses between raw and zip, and zip in turn chooses between all files and a list. A
 * choice with nothing more to say is a message without fields, since its member number alone
 * carries it.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessel/proto/schema.hpp"

// The configuration of the dataset sink worker: which node outputs it stores as datasets,
// and the node that provides the encryption key.
namespace tessel::messages {

struct ZipFile {
  std::string path{};                        // the file name as listed
  // An absent name and a present empty one compare as different.
  std::optional<std::string> target_name{};  // present only where a compiler names the stored file
  bool operator==(const ZipFile&) const = default;
};

constexpr auto describe(proto::Of<ZipFile>) {
  using M = ZipFile;
  return proto::message("ZipFile", proto::string(1, "path", &M::path),
                        proto::string(2, "target_name", &M::target_name));
}

struct ZipFileList {
  // An empty list is still a list: it does not equal the choice of AllZipFiles.
  std::vector<ZipFile> files{};
  bool operator==(const ZipFileList&) const = default;
};

constexpr auto describe(proto::Of<ZipFileList>) {
  using M = ZipFileList;
  return proto::message("ZipFileList", proto::field(1, "files", &M::files));
}

struct AllZipFiles {
  bool operator==(const AllZipFiles&) const = default;
};
constexpr auto describe(proto::Of<AllZipFiles>) { return proto::message("AllZipFiles"); }

struct ZipInput {
  proto::Oneof<AllZipFiles, ZipFileList> files{};
  bool operator==(const ZipInput&) const = default;
};

constexpr auto describe(proto::Of<ZipInput>) {
  using M = ZipInput;
  // Numbers follow the order of the Oneof's types, so AllZipFiles is 1 and ZipFileList 2;
  // reordering one side alone would swap the choices on the wire.
  return proto::message("ZipInput",
                        proto::oneof("files", &M::files, proto::member(1, "All"), proto::member(2, "FileList")));
}

struct RawInput {
  bool operator==(const RawInput&) const = default;
};
constexpr auto describe(proto::Of<RawInput>) { return proto::message("RawInput"); }

struct SinkInput {
  std::string dependency{};  // the compute node whose output is stored
  std::string dataset_name{};
  proto::Oneof<RawInput, ZipInput> input_data_type{};
  bool operator==(const SinkInput&) const = default;
};

constexpr auto describe(proto::Of<SinkInput>) {
  using M = SinkInput;
  // The members of the oneof share the number space of the message's own fields, which is why they
  // go on at 3 and 4 after the two strings.
  return proto::message(
      "SinkInput", proto::string(1, "dependency", &M::dependency), proto::string(2, "dataset_name", &M::dataset_name),
      proto::oneof("input_data_type", &M::input_data_type, proto::member(3, "Raw"), proto::member(4, "Zip")));
}

struct DatasetSinkConfiguration {
  std::vector<SinkInput> inputs{};
  std::string encryption_key_dependency{};
  std::optional<std::string> dataset_import_id{};
  bool is_key_hex_encoded = false;
  bool operator==(const DatasetSinkConfiguration&) const = default;
};

constexpr auto describe(proto::Of<DatasetSinkConfiguration>) {
  using M = DatasetSinkConfiguration;
  return proto::message("DatasetSinkConfiguration", proto::field(1, "inputs", &M::inputs),
                        proto::string(2, "encryption_key_dependency", &M::encryption_key_dependency),
                        proto::string(3, "dataset_import_id", &M::dataset_import_id),
                        proto::field(4, "is_key_hex_encoded", &M::is_key_hex_encoded));
}

}  // namespace tessel::messages
