#include "tessel/proto/debug_writer.hpp"

#include "tessel/util/debug_quote.hpp"

namespace tessel::proto {

DebugWriter::Group DebugWriter::open_struct(std::string_view name) {
  out_.append(name);
  keep_limit();
  ++depth_;
  return {" {", "}", true, true};
}

DebugWriter::Group DebugWriter::open_tuple(std::string_view name) {
  out_.append(name);
  keep_limit();
  ++depth_;
  return {"(", ")", false, true};
}

DebugWriter::Group DebugWriter::open_list() {
  ++depth_;
  return {"[", "]", false, false};
}

DebugWriter::Group DebugWriter::open_map() {
  ++depth_;
  return {"{", "}", false, false};
}

void DebugWriter::entry(Group& group) {
  if (group.empty) {
    out_.append(group.open);
    if (pretty_) {
      indent();
    } else if (group.padded) {
      out_.push_back(' ');
    }
    group.empty = false;
  } else if (pretty_) {
    out_.push_back(',');
    indent();
  } else {
    out_.append(", ");
  }
  keep_limit();
}

void DebugWriter::field(Group& group, std::string_view name) {
  entry(group);
  out_.append(name).append(": ");
  keep_limit();
}

void DebugWriter::close(const Group& group) {
  --depth_;
  if (group.empty) {
    if (!group.named) out_.append(group.open).append(group.close);
    keep_limit();
    return;
  }
  if (pretty_) {
    out_.push_back(',');
    indent();
  } else if (group.padded) {
    out_.push_back(' ');
  }
  out_.append(group.close);
  keep_limit();
}

void DebugWriter::quoted(std::string_view text) {
  util::append_debug_quoted(out_, text);
  keep_limit();
}

void DebugWriter::indent() {
  out_.push_back('\n');
  out_.append(static_cast<std::size_t>(depth_) * 4, ' ');
}

}  // namespace tessel::proto
