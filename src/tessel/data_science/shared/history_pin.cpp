/*
 * Hashes room ids, encoded commits and joined digests with SHA-256, and finds a given pin's place
 * in a list, which check_history_pin then turns into a participant lookup.
 */
#include "tessel/data_science/shared/history_pin.hpp"

#include <algorithm>

#include "tessel/error.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/util/sha256.hpp"

namespace tessel::data_science {

std::string commit_digest(const messages::ConfigurationCommit& commit) { return util::sha256(proto::encode(commit)); }

HistoryPin initial_history_pin(std::string_view id_bytes) { return util::sha256(id_bytes); }

HistoryPin pin_over_digests(std::string_view id_bytes, std::string_view digests) {
  std::string input;
  input.reserve(id_bytes.size() + digests.size());
  input.append(id_bytes).append(digests);
  return util::sha256(input);
}

std::size_t find_history_point(const std::vector<HistoryPin>& pins, std::string_view pin) {
  const auto found = pin.size() == history_pin_size ? std::ranges::find(pins, pin) : pins.end();
  if (found == pins.end()) throw CompileError("History pin does not refer to an existing history");
  // list_history_pins puts the initial pin first, so index 0 is the initial configuration and
  // index 2 the state after the second commit.
  return static_cast<std::size_t>(found - pins.begin());
}

}  // namespace tessel::data_science
