#include "tessel/messages/azure_connector_configuration.hpp"

#include <utility>

#include "tessel/error.hpp"

namespace tessel::messages {

AzureConnectorConfiguration azure_import_configuration(std::string credentials_dependency) {
  AzureConnectorConfiguration configuration{.credentials_dependency = std::move(credentials_dependency)};
  configuration.connector = AzureImport{};
  return configuration;
}

AzureConnectorConfiguration azure_export_configuration(const std::optional<std::string>& credentials_dependency,
                                                       std::string source, const ExportSelection& selection) {
  if (selection.kind == ExportKind::zip_all_files) {
    throw CompileError("Exporting multiple zip files to Azure is not supported");
  }
  if (!credentials_dependency) {
    throw CompileError("Azure export worker requires credentials to be specified in terms of a dependency id");
  }
  AzureExport azure_export{.source = std::move(source)};
  if (selection.kind == ExportKind::raw) {
    azure_export.format = AzureRawExport{};
  } else {
    azure_export.format = AzureZipSingleFile{AzureZipFile{selection.file_name}};
  }
  AzureConnectorConfiguration configuration{.credentials_dependency = *credentials_dependency};
  configuration.connector = std::move(azure_export);
  return configuration;
}

}  // namespace tessel::messages
