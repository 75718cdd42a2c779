#pragma once

#include <optional>
#include <string>

#include "tessel/messages/export_selection.hpp"
#include "tessel/proto/schema.hpp"

// The configuration of the Azure connector worker: an import, or the export of a node's
// output, with the credentials of another node.
namespace tessel::messages {

struct AzureImport {
  bool operator==(const AzureImport&) const = default;
};
constexpr auto describe(proto::Of<AzureImport>) { return proto::message("AzureImport"); }

struct AzureRawExport {
  bool operator==(const AzureRawExport&) const = default;
};
constexpr auto describe(proto::Of<AzureRawExport>) { return proto::message("AzureRawExport"); }

struct AzureZipFile {
  std::string file_name{};  // bytes
  bool operator==(const AzureZipFile&) const = default;
};

constexpr auto describe(proto::Of<AzureZipFile>) {
  using M = AzureZipFile;
  return proto::message("AzureZipFile", proto::bytes(1, "file_name", &M::file_name));
}

struct AzureZipSingleFile {
  std::optional<AzureZipFile> single_file{};
  bool operator==(const AzureZipSingleFile&) const = default;
};

constexpr auto describe(proto::Of<AzureZipSingleFile>) {
  using M = AzureZipSingleFile;
  return proto::message("AzureZipSingleFile", proto::field(1, "single_file", &M::single_file));
}

struct AzureExport {
  std::string source{};      // the compute node whose output is exported
  std::string extra_text{};  // left empty
  proto::Oneof<AzureRawExport, AzureZipSingleFile> format{};
  bool operator==(const AzureExport&) const = default;
};

constexpr auto describe(proto::Of<AzureExport>) {
  using M = AzureExport;
  return proto::message("AzureExport", proto::string(1, "source", &M::source),
                        proto::string(2, "extra_text", &M::extra_text),
                        proto::oneof("format", &M::format, proto::member(3, "Raw"), proto::member(4, "ZipSingleFile")));
}

// The export member of the connector: the Azure export in its field 1.
struct ConnectorExport {
  std::optional<AzureExport> azure{};
  bool operator==(const ConnectorExport&) const = default;
};

constexpr auto describe(proto::Of<ConnectorExport>) {
  using M = ConnectorExport;
  return proto::message("ConnectorExport", proto::field(1, "azure", &M::azure));
}

struct AzureConnectorConfiguration {
  std::string credentials_dependency{};
  proto::Oneof<AzureImport, ConnectorExport> connector{};
  bool operator==(const AzureConnectorConfiguration&) const = default;
};

constexpr auto describe(proto::Of<AzureConnectorConfiguration>) {
  using M = AzureConnectorConfiguration;
  return proto::message(
      "AzureConnectorConfiguration", proto::string(1, "credentials_dependency", &M::credentials_dependency),
      proto::oneof("connector", &M::connector, proto::member(2, "Import"), proto::member(3, "Export")));
}

AzureConnectorConfiguration azure_import_configuration(std::string credentials_dependency);

// The export of the output of `source`, raw or one file zipped. Fails with a CompileError:
// "Exporting multiple zip files to Azure is not supported" for an all-files export, then
// "Azure export worker requires credentials to be specified in terms of a dependency id"
// without a credentials node.
AzureConnectorConfiguration azure_export_configuration(const std::optional<std::string>& credentials_dependency,
                                                       std::string source, const ExportSelection& selection);

}  // namespace tessel::messages
