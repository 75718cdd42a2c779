#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tessel::proto {

// Writes the debug text of nested values, on one line (compact) or on indented lines
// (pretty, four spaces per level). A composite value is opened, gets its entries one
// by one (entry() or field() before each entry's value) and is closed:
//   compact  Name { a: 1, b: [1, 2] }      pretty  Name {
//                                                      a: 1,
//                                                      b: [
//                                                          1,
//                                                          2,
//                                                      ],
//                                                  }
// A struct or tuple without entries is its name alone; an empty list is [], an empty map {}.
class DebugWriter {
 public:
  enum class Layout { compact, pretty };

  struct Group {
    std::string_view open;
    std::string_view close;
    bool padded;  // compact form puts spaces inside the brackets
    bool named;   // written as the name alone when empty
    bool empty = true;
  };

  // A writer that keeps the first `limit` bytes of the text and counts the rest, writing after `start`. The text grows
  // twice as large each time it needs room: a caller that knows how long it gets reserves that in `start`.
  explicit DebugWriter(Layout layout, std::size_t limit = SIZE_MAX, std::string start = {});
  DebugWriter(const DebugWriter&) = delete;
  DebugWriter& operator=(const DebugWriter&) = delete;

  Group open_struct(std::string_view name) {
    put(name);
    ++depth_;
    return {" {", "}", true, true};
  }
  Group open_tuple(std::string_view name) {
    put(name);
    ++depth_;
    return {"(", ")", false, true};
  }
  Group open_list() {
    ++depth_;
    return {"[", "]", false, false};
  }
  Group open_map() {
    ++depth_;
    return {"{", "}", false, false};
  }

  // Starts the next entry of `group`.
  [[gnu::always_inline]] void entry(Group& group) {
    if (pretty_) return pretty_entry(group);
    if (group.empty) {
      put(group.open);
      if (group.padded) put(" ");
      group.empty = false;
    } else {
      put(", ");
    }
  }
  // Starts the next entry of a struct as "name: ".
  [[gnu::always_inline]] void field(Group& group, std::string_view name) {
    // After the first entry the compact form writes ", name: " in one step.
    if (!group.empty && !pretty_ && fits(name.size() + 4)) {
      char* at = out_.data() + size_;
      std::memcpy(at, ", ", 2);
      std::memcpy(at + 2, name.data(), name.size());
      std::memcpy(at + 2 + name.size(), ": ", 2);
      size_ += name.size() + 4;
      return;
    }
    entry(group);
    put(name);
    put(": ");
  }
  [[gnu::always_inline]] void close(const Group& group) {
    --depth_;
    if (group.empty) {
      if (!group.named) {
        put(group.open);
        put(group.close);
      }
      return;
    }
    if (pretty_) {
      put(",");
      indent();
    } else if (group.padded) {
      put(" ");
    }
    put(group.close);
  }

  void text(std::string_view text) { put(text); }
  void quoted(std::string_view text);
  // The list of `bytes` as decimal numbers: [1, 2, 255].
  void byte_list(std::string_view bytes);
  // Appends the bytes [begin, end) of the text written so far again: those that the limit keeps must be below
  // size().
  void repeat(std::size_t begin, std::size_t end);
  // Counts `count` bytes of text past the limit, as put() counts what it cannot keep.
  void drop(std::size_t count) { dropped_ += count; }

  // The length of the text kept so far (below the limit), of the whole text so far with what was dropped, and
  // whether the text has reached the limit.
  std::size_t size() const { return size_; }
  std::size_t length() const { return size_ + dropped_; }
  bool full() const { return size_ == limit_; }

  std::string take() {
    out_.resize(size_);
    return std::move(out_);
  }
  // The bytes written past the limit.
  std::size_t dropped() const { return dropped_; }

 private:
  // Whether `count` more bytes fit in the room held and below the limit.
  bool fits(std::size_t count) const { return count <= end_ - size_; }
  // Appends what fits below the limit and counts the rest.
  void put(std::string_view text) {
    if (fits(text.size())) [[likely]] {
      std::memcpy(out_.data() + size_, text.data(), text.size());
      size_ += text.size();
    } else if (full()) {
      dropped_ += text.size();
    } else {
      put_slowly(text);
    }
  }
  // put() below the limit when the text does not fit the room held: grows it, or cuts the text at the limit.
  void put_slowly(std::string_view text);
  // Holds room for what of `count` bytes fits below the limit, has `fill(at, kept)` write that much at the end of the
  // text, and counts the rest as dropped.
  template <class Fill>
  void put_within_limit(std::size_t count, Fill&& fill);
  void pretty_entry(Group& group);
  // Holds room for `count` more bytes after the text.
  void hold_room(std::size_t count);
  // Makes the whole capacity of `out_` the room held.
  void use_whole_room();
  // Runs `append` on the text as a std::string of its size, then holds its whole room again.
  template <class Append>
  void append_to_string(Append&& append);
  // After the first entry of a bytes list: writes the next entries while they surely fit below the limit; returns
  // the index of the first one left.
  std::size_t put_entries_in_room(Group& list, std::string_view bytes, std::size_t next);
  void put_spaces(std::size_t count);
  void indent();

  // The text is the first `size_` bytes of `out_`; the rest of `out_` is room held for it.
  std::string out_;
  std::size_t size_;
  // The end of what put() writes without a check of its own: the limit or the room's end, whichever comes first.
  std::size_t end_ = 0;
  bool pretty_;
  std::size_t limit_;
  std::size_t dropped_ = 0;
  int depth_ = 0;
};

}  // namespace tessel::proto
