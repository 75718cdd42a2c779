// Arbitrary bytes as a data science room and as a commit: reading must fail cleanly or give
// a document that is written, read again and written again to the same text; a room also
// upgrades to v16 or is refused as uncompilable once upgraded, and the upgraded room is its own
// upgrade.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tessel/data_science/dispatch.hpp"
#include "tessel/data_science/documents.hpp"
#include "tessel/error.hpp"
#include "tessel/json/error.hpp"

namespace ds = tessel::data_science;

namespace {

void check_room(std::string_view text) {
  ds::DataScienceDataRoom room;
  try {
    room = ds::deserialize_data_room(text);
  } catch (const tessel::json::ReadError&) {
    return;
  }
  const std::string written = ds::serialize_data_room(room);
  if (ds::serialize_data_room(ds::deserialize_data_room(written)) != written) std::abort();
  ds::DataScienceDataRoom latest;
  try {
    latest = ds::upgrade_data_room_to_latest_versioned(std::move(room));
  } catch (const tessel::CompileError&) {
    return;  // a room that compiles in its version and would not once upgraded
  }
  if (latest.version() != ds::latest_version) std::abort();
  const std::string upgraded = ds::serialize_data_room(latest);
  const auto again = ds::upgrade_data_room_to_latest_versioned(ds::deserialize_data_room(upgraded));
  if (ds::serialize_data_room(again) != upgraded) std::abort();
}

void check_commit(std::string_view text) {
  std::string written;
  try {
    written = ds::serialize_commit_versioned(ds::deserialize_commit_versioned(text));
  } catch (const tessel::json::ReadError&) {
    return;
  }
  if (ds::serialize_commit_versioned(ds::deserialize_commit_versioned(written)) != written) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_room(text);
  check_commit(text);
  return 0;
}
