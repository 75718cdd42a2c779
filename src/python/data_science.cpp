#include <string_view>
#include <utility>

#include "python/operations.hpp"
#include "tessel/data_science/shared/documents.hpp"
#include "tessel/data_science/shared/upgrade.hpp"
#include "tessel/json/error.hpp"

namespace tessel::python::ops {
namespace {

// The data science functions report an unreadable input with the reader's long form.
template <class Read>
auto decode_input(Read read) {
  try {
    return read();
  } catch (const json::ReadError& error) {
    throw Failure{"Failed to decode input: " + error.long_form()};
  }
}

}  // namespace

Value upgrade_data_science_data_room_to_latest(Args& args) {
  auto room = decode_input([&] { return data_science::deserialize_data_science_data_room(args.text(0)); });
  const auto latest = data_science::upgrade_data_science_data_room_to_latest_versioned(std::move(room));
  return stage("Failed to encode result: ", [&] { return data_science::serialize_data_science_data_room(latest); });
}

}  // namespace tessel::python::ops
