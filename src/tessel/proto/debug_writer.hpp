#pragma once

#include <cstddef>
#include <cstdint>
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

  // A writer that keeps the first `limit` bytes of the text and counts the rest, writing after `start`. A writer with
  // a limit holds room for it from the start (its text never grows by copying).
  explicit DebugWriter(Layout layout, std::size_t limit = SIZE_MAX, std::string start = {});

  Group open_struct(std::string_view name);
  Group open_tuple(std::string_view name);
  Group open_list();
  Group open_map();

  // Starts the next entry of `group`.
  void entry(Group& group);
  // Starts the next entry of a struct as "name: ".
  void field(Group& group, std::string_view name);
  void close(const Group& group);

  void text(std::string_view text) { put(text); }
  void quoted(std::string_view text);
  // The list of `bytes` as decimal numbers: [1, 2, 255].
  void byte_list(std::string_view bytes);

  std::string take() { return std::move(out_); }
  // The bytes written past the limit.
  std::size_t dropped() const { return dropped_; }

 private:
  bool full() const { return out_.size() == limit_; }
  // Appends what fits below the limit and counts the rest.
  void put(std::string_view text) {
    if (full()) {
      dropped_ += text.size();
    } else {
      put_within_limit(text);
    }
  }
  void put_within_limit(std::string_view text);
  // After the first entry of a bytes list: writes the next entries while they surely fit below the limit; returns
  // the index of the first one left.
  std::size_t put_entries_in_room(Group& list, std::string_view bytes, std::size_t next);
  void put_spaces(std::size_t count);
  void indent();

  std::string out_;
  bool pretty_;
  std::size_t limit_;
  std::size_t dropped_ = 0;
  int depth_ = 0;
};

}  // namespace tessel::proto
