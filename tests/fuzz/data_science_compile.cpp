// Arbitrary bytes as a data science room of a compiled version: compiling must fail with a
// compile error or give outputs that compile again to the same bytes and verify against
// the room.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tessel/data_science/shared/dispatch.hpp"
#include "tessel/data_science/shared/documents.hpp"
#include "tessel/error.hpp"
#include "tessel/json/error.hpp"

namespace ds = tessel::data_science;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ds::DataScienceDataRoom room;
  try {
    room = ds::deserialize_data_science_data_room(text);
  } catch (const tessel::json::ReadError&) {
    return 0;
  }
  if (room.version() > 5) return 0;
  ds::DataRoomCompileOutput output;
  try {
    output = ds::compile_data_science_data_room_versioned(room);
  } catch (const tessel::CompileError&) {
    return 0;
  }
  const ds::DataRoomCompileOutput again = ds::compile_data_science_data_room_versioned(room);
  if (again.data_room != output.data_room || again.commits != output.commits) __builtin_trap();
  try {
    ds::verify_data_room_versioned(output.data_room, output.commits, output.high_level);
  } catch (const tessel::Error&) {
    __builtin_trap();
  }
  return 0;
}
