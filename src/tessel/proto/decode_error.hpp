#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tessel/error.hpp"

namespace tessel::proto {

// One step of the path of a decode error: the field of a message inside which the
// error arose. Both names are the static names of the field tables.
struct PathEntry {
  std::string_view message;
  std::string_view field;
  bool operator==(const PathEntry&) const = default;
};

// A failed decode. message() is the plain text: "failed to decode Protobuf message: ",
// then "Message.field: " for each path entry, innermost first, then the description.
class DecodeError : public Error {
 public:
  DecodeError(std::string description, std::vector<PathEntry> path);

  const std::string& description() const noexcept { return description_; }
  const std::vector<PathEntry>& path() const noexcept { return path_; }

  // DecodeError { description: "...", stack: [("Message", "field"), ...] }
  std::string long_form() const;

 private:
  std::string description_;
  std::vector<PathEntry> path_;
};

namespace detail {

// What the decoder throws while it works; each known field that it passes through on
// the way out appends its entry. The public entry points turn it into a DecodeError.
struct DecodeFailure {
  std::string description;
  std::vector<PathEntry> path;
};

[[noreturn]] void fail(std::string description);

}  // namespace detail
}  // namespace tessel::proto
