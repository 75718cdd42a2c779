#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/feature/enclave_specification.hpp"

// No two elements of a room share an id: the ids a room compile makes from its input are
// recorded with the input each came from, and a second element of one id is refused.
namespace tessel::feature {

// What an element was made from, as an error names it: the kind of input (`what`, "node",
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
  void reserve(std::size_t count);

  // Records `id`, made from `source`. Throws CompileError 'Duplicate element id "<id>": '
  // followed by 'the <what> "<name>" is listed twice' when one source made the id before,
  // else 'made from the <what> "<name>" and from the <what> "<name>"' (the first source first).
  void add(std::string_view id, const ElementSource& source) { add(id, source, false); }
  // The same for an element of a part that a room repeats wherever it needs it: made again by
  // that same source, the id is let be.
  void add_shared(std::string_view id, const ElementSource& source) { add(id, source, true); }

 private:
  // One recorded id: its text (in text_blocks_), its size and the index of its source in sources_.
  struct Record {
    const char* text;
    std::size_t size;
    std::size_t source;
  };

  void add(std::string_view id, const ElementSource& source, bool shared);
  // Makes room for `count` ids at most three quarters of the slots full, placing the recorded ones again.
  void grow_to(std::size_t count);
  // Starts a block of text with room for `more` bytes at least.
  void grow_texts(std::size_t more);
  // The refusal of `id`, made again from `source`, unless `shared` lets it be.
  void made_again(std::string_view id, const Record& first, const ElementSource& source, bool shared) const;

  // The records in the order they were made (count_ of them, room for limit_), found through an open-addressing
  // table (linear probing, a power-of-two count of slots, at most three quarters full) whose slots hold the upper
  // half of an id's keyed hash (util::keyed_hash) and one more than its record's index (0: empty), eight bytes each.
  // The ids' texts are copied into blocks that grow geometrically, and the elements of one node share its source: a
  // room of thousands of elements records them in a few allocations and little memory, each looked up by one hash
  // and a probe or two.
  std::vector<std::unique_ptr<char[]>> text_blocks_;
  char* text_end_ = nullptr;    // where the next text goes in the last block
  std::size_t text_left_ = 0;   // the bytes left after it
  std::size_t text_block_ = 0;  // the size of the last block
  std::unique_ptr<Record[]> records_;
  std::size_t count_ = 0;
  std::vector<ElementSource> sources_;
  std::unique_ptr<std::uint64_t[]> slots_;
  std::size_t mask_ = 0;   // the count of slots less one
  std::size_t limit_ = 0;  // the count of records that fills three quarters of the slots
};

// Refuses a name listed twice in `names`, each of which makes the element `element_prefix` +
// name (ElementIds::add's text, `what` naming the list's kind). Only the names are kept while it
// looks, not the ids: a room's lists can hold tens of thousands of addresses.
void check_listed_once(std::string_view element_prefix, std::string_view what, const std::vector<std::string>& names);

// Refuses a driver and a python enclave specification of one id, whose attestation
// specification elements would share their id (ElementIds::add's text).
void check_enclave_element_ids(const EnclaveSpecificationV0& driver, const EnclaveSpecificationV0& python);

}  // namespace tessel::feature
