/*
 * Builds the two configurations of the Azure connector: an import needs just the credentials node,
 * while an export is checked first and then wrapped as AzureExport inside ConnectorExport.
 */
#include "tessel/messages/azure_connector_configuration.hpp"

#include <utility>

#include "tessel/error.hpp"

namespace tessel::messages {

AzureConnectorConfiguration azure_import_configuration(std::string credentials_dependency) {
  return AzureConnectorConfiguration{std::move(credentials_dependency), AzureImport{}};
}

AzureConnectorConfiguration azure_export_configuration(const std::optional<std::string>& credentials_dependency,
                                                       std::string source, const ExportSelection& selection) {
  if (selection.kind == ExportKind::zip_all_files) {
    throw CompileError("Exporting multiple zip files to Azure is not supported");
  }
  // Tests presence alone: an empty string counts as a dependency id.
  if (!credentials_dependency) {
    throw CompileError("Azure export worker requires credentials to be specified in terms of a dependency id");
  }
  using Format = decltype(AzureExport::format);
  // zip_all_files has thrown by now, so whatever is not raw becomes a single zip; a new ExportKind
  // would land there too unless handled above.
  Format format = selection.kind == ExportKind::raw ? Format(AzureRawExport{})
                                                    : Format(AzureZipSingleFile{AzureZipFile{selection.file_name}});
  return AzureConnectorConfiguration{*credentials_dependency,
                                     ConnectorExport{AzureExport{std::move(source), "", std::move(format)}}};
}

}  // namespace tessel::messages
