#pragma once

#include <string_view>

// The archives of the analytics package that the media and data lab rooms carry, one per
// edition (media_package/profiles/EDITION.json), packed at build time.
namespace tessel::feature {

// The archive of `edition` ("media_insights_v0"). Throws CompileError "The package edition
// `EDITION` is not in this build" when the build packed no such edition.
std::string_view package_archive(std::string_view edition);

}  // namespace tessel::feature
