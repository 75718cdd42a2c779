/*
 * Supplies the SHA-256 steps behind history pins: digests of commits and room ids, and the
 * unfinished stream later commits extend.
 */
#include "tessel/data_science/history/history_pin.hpp"

#include "tessel/error.hpp"
#include "tessel/util/sha256.hpp"

namespace tessel::data_science {

std::string commit_digest(std::string_view plain_encoding) { return util::sha256(plain_encoding); }

HistoryPin initial_history_pin(std::string_view id_bytes) { return util::sha256(id_bytes); }

util::Sha256Stream history_pin_stream(std::string_view id_bytes) {
  util::Sha256Stream stream;
  stream.append(id_bytes);
  // Returned undigested so commit digests can still follow the id bytes.
  return stream;
}

void throw_unknown_history_pin() { throw CompileError("History pin does not refer to an existing history"); }

}  // namespace tessel::data_science
