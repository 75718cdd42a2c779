#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/feature/enclave_specification.hpp"
#include "tessel/util/keyed_hash.hpp"

// No two elements of a room share an id: the ids a room compile makes from its input are
// recorded with the input each came from, and a second element of one id is refused.
namespace tessel::feature {

// What an element was made from, as an error names it: the kind of input (`what`, a literal: "node",
// "publisher e-mail") and its value (`name`); no name for what the room has of its own
// ("room's authentication method").
struct ElementSource {
  std::string_view what;
  std::optional<std::string_view> name;

  bool operator==(const ElementSource&) const = default;
};

// The ids recorded so far, each with its source. The texts of the sources must outlive it.
class ElementIds {
 public:
  // Makes room for `count` ids made from `sources` sources (runs of ids from one source) without growing.
  void reserve(std::size_t count, std::size_t sources = 0);

  // Records `id`, made from `source`. Throws CompileError 'Duplicate element id "<id>": '
  // followed by 'the <what> "<name>" is listed twice' when one source made the id before,
  // else 'made from the <what> "<name>" and from the <what> "<name>"' (the first source first).
  [[gnu::always_inline]] void add(std::string_view id, const ElementSource& source) {
    add_run(std::span(&id, 1), source, false);
  }
  // The same for an element of a part that a room repeats wherever it needs it: made again by
  // that same source, the id is let be.
  [[gnu::always_inline]] void add_shared(std::string_view id, const ElementSource& source) {
    add_run(std::span(&id, 1), source, true);
  }
  // Records each id of `ids` (a range of texts), all made from `source`, as add does. Inline: a room's compile records
  // a run for each of its thousands of nodes, of a few ids each.
  template <class Ids>
  [[gnu::always_inline]] void add_all(const Ids& ids, const ElementSource& source) {
    add_run(ids, source, false);
  }

 private:
  // The source of the ids whose records start at `first` on, up to the next run's: an ElementSource in 24 bytes
  // (`what` a literal, which ends where its text does).
  struct SourceRun {
    const char* what;
    const char* name;
    std::uint32_t first;
    std::uint32_t name_size;  // no_name: the source has none
  };
  // Frees what the C allocator gave.
  struct Free {
    void operator()(void* block) const;
  };

  static constexpr std::uint32_t no_name = 0xffffffff;
  // A record is its id's tag (the top byte of its keyed hash), its size (one byte, or long_size and the size's eight
  // bytes when it has that many bytes or more) and its text. A slot holds one more than the position of a record
  // (0: empty), so the records' bytes stay below 2^32 - 1.
  static constexpr unsigned char long_size = 0xff;
  static constexpr std::size_t most_head_bytes = 2 + sizeof(std::size_t);
  // The most bytes of the record of an id of 8 to 32 bytes (most ids), for which a run makes room at its start.
  static constexpr std::size_t most_short_record_bytes = 2 + 32;
  static constexpr std::size_t most_texts = std::size_t{0xffffffff};

  // Records each id of `ids`, made from `source` (shared: as add_shared does). The slots and the records of the short
  // ids are made room for once for the run, the records of the others for each.
  template <class Ids>
  [[gnu::always_inline]] void add_run(const Ids& ids, const ElementSource& source, bool shared) {
    start_run(source);
    const std::size_t count = std::ranges::size(ids);
    if (limit_ - count_ < count) grow_to(2 * (count_ + count));
    if (texts_capacity_ - texts_size_ < count * most_short_record_bytes) grow_texts(count * most_short_record_bytes);
    // Counted at once: an id let be takes itself off again, and the ids of a refused run stay counted, which only makes
    // the table grow sooner.
    count_ += count;
    for (const auto& id : ids) add_to_run(id, source, shared, count);
  }
  // Records `id`, made from `source`, the last run's (of `count` ids), in a table with a free slot for it. Inline: a
  // room's compile records thousands of ids, each in a few dozen instructions when nothing grows.
  [[gnu::always_inline]] void add_to_run(std::string_view id, const ElementSource& source, bool shared,
                                         std::size_t count) {
    const std::uint64_t hash = util::keyed_hash(id, key_);
    const char tag = static_cast<char>(hash >> 56);
    const unsigned char head = id.size() < long_size ? static_cast<unsigned char>(id.size()) : long_size;
    std::size_t at = hash & mask_;
    for (std::uint32_t slot; (slot = slots_.get()[at]) != 0; at = (at + 1) & mask_) {
      // A record of `id` starts with its tag and the first byte of its size.
      const char* record = texts_.get() + slot - 1;
      if (record[0] == tag && static_cast<unsigned char>(record[1]) == head &&
          made_before(id, slot - 1, source, shared)) {
        --count_;
        return;
      }
    }
    // The slot first: the record's bytes may alias any member, which would then be loaded again.
    const std::size_t position = texts_size_;
    slots_.get()[at] = static_cast<std::uint32_t>(position + 1);
    write_record(position, tag, id, count);
  }
  // Starts a run of ids made from `source` unless the last run is that source's.
  [[gnu::always_inline]] void start_run(const ElementSource& source) {
    const std::uint32_t name_size = source.name ? name_size_of(*source.name) : no_name;
    const char* const name = source.name ? source.name->data() : nullptr;
    if (!sources_.empty()) {
      const SourceRun& last = sources_.back();
      // The name first: the runs of a room's nodes differ in it only.
      if (last.name == name && last.what == source.what.data() && last.name_size == name_size) return;
    }
    sources_.push_back({source.what.data(), name, static_cast<std::uint32_t>(texts_size_), name_size});
  }
  // Writes the record of `id`, tagged `tag`, at `position`, the end of the records, in a run of `count` ids. Without
  // a call for the ids of 8 to 32 bytes that most are, which the run has made room for.
  [[gnu::always_inline]] void write_record(std::size_t position, char tag, std::string_view id, std::size_t count) {
    char* const to = texts_.get() + position;
    const char* const from = id.data();
    const std::size_t size = id.size();
    if (size - 16 <= 16) {
      to[0] = tag;
      to[1] = static_cast<char>(size);
      std::memcpy(to + 2, from, 16);
      std::memcpy(to + 2 + size - 16, from + size - 16, 16);
    } else if (size - 8 < 8) {
      to[0] = tag;
      to[1] = static_cast<char>(size);
      std::memcpy(to + 2, from, 8);
      std::memcpy(to + 2 + size - 8, from + size - 8, 8);
    } else {
      return write_other_record(tag, id, count);
    }
    texts_size_ = position + 2 + size;
  }
  // The same for an id of another size: makes room for its record and for those of the run's short ids after it.
  void write_other_record(char tag, std::string_view id, std::size_t count);
  // The text of the record at `at`.
  static std::string_view text_at(const char* at);
  // The source of a run.
  static ElementSource source_of(const SourceRun& run);
  // The size of a source's name, below no_name (refuses a larger one with std::length_error).
  static std::uint32_t name_size_of(std::string_view name) {
    if (name.size() >= no_name) throw_long_name();
    return static_cast<std::uint32_t>(name.size());
  }
  [[noreturn]] static void throw_long_name();
  // Makes room for `count` ids at most three quarters of the slots full, placing the recorded ones again.
  void grow_to(std::size_t count);
  // Makes room for `more` bytes of records after the recorded ones.
  void grow_texts(std::size_t more);
  // Whether `id` is the id of the record at `first` (whose tag and size's first byte it shares), made again from
  // `source` and let be as `shared` allows; refuses it when it may not be.
  // `source` by value: a run's loop, which seldom calls it, then keeps fewer values in registers across the call.
  bool made_before(std::string_view id, std::size_t first, ElementSource source, bool shared) const;

  // The ids' records, in the order recorded: texts_size_ bytes, room for texts_capacity_. An open-addressing table
  // (linear probing, a power-of-two count of slots, at most three quarters full) finds them: a slot holds one more
  // than the position of a record (0: empty), four bytes, and a probe reads the record's first two bytes (its tag and
  // size) before it compares texts. The sources come in runs, one per node: a room of thousands of elements records
  // them in a few allocations and little more memory than their texts, each looked up by one hash and a probe or
  // two.
  std::unique_ptr<char, Free> texts_;
  std::size_t texts_size_ = 0;
  std::size_t texts_capacity_ = 0;
  std::vector<SourceRun> sources_;
  std::unique_ptr<std::uint32_t, Free> slots_;
  std::size_t count_ = 0;  // the ids recorded, and those of a refused run
  std::size_t mask_ = 0;   // the count of slots less one
  std::size_t limit_ = 0;  // the count of ids that fills three quarters of the slots
  util::HashKey key_ = util::process_hash_key();
};

// Refuses a name listed twice in `names`, each of which makes the element `element_prefix` +
// name (ElementIds::add's text, `what` naming the list's kind). Only the names are kept while it
// looks, not the ids: a room's lists can hold tens of thousands of addresses.
void check_listed_once(std::string_view element_prefix, std::string_view what, const std::vector<std::string>& names);

// Refuses a driver and a python enclave specification of one id, whose attestation
// specification elements would share their id (ElementIds::add's text).
void check_enclave_element_ids(const EnclaveSpecificationV0& driver, const EnclaveSpecificationV0& python);

}  // namespace tessel::feature
