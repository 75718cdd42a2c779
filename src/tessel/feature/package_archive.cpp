/*
 * Finds the packed archive of a package edition among the resources of the build.
 */
#include "tessel/feature/package_archive.hpp"

#include <string>

#include "tessel/error.hpp"
#include "tessel/resources/resources.hpp"

namespace tessel::feature {

std::string_view package_archive(std::string_view edition) {
  const std::string edition_name(edition);
  // The edition goes into the path as given: "media_insights_v0" looks up
  // "packages/media_insights_v0.tar.gz".
  const auto archive = resources::find("packages/" + edition_name + ".tar.gz");
  if (!archive) throw CompileError("The package edition `" + edition_name + "` is not in this build");
  return *archive;
}

}  // namespace tessel::feature
