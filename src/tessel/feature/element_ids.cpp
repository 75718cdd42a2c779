#include "tessel/feature/element_ids.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>
#include <unordered_set>

#include "tessel/error.hpp"
#include "tessel/feature/attestation_element.hpp"
#include "tessel/util/bounded_text.hpp"
#include "tessel/util/keyed_hash.hpp"

namespace tessel::feature {
namespace {

std::string described(ElementSource source) {
  std::string text = "the ";
  text += source.what;
  if (source.name) {
    text += ' ';
    text += util::bounded_debug_quoted(*source.name);
  }
  return text;
}

[[noreturn]] void throw_duplicate(std::string_view id, const std::string& origin) {
  throw CompileError("Duplicate element id " + util::bounded_debug_quoted(id) + ": " + origin);
}

// The bytes of records that room is first made for, per id: a room's ids are mostly a node's id and a suffix, some
// 20 bytes, after a record's two bytes of head. Room is made for no more than that: the memory a compile lets go
// with the table is what its permission elements are then made in, and a larger table would leave the rest of its
// room (which it never touched) to be touched by them.
constexpr std::size_t reserved_record_bytes = 24;

}  // namespace

void ElementIds::Free::operator()(void* block) const { std::free(block); }

void ElementIds::reserve(std::size_t count, std::size_t sources) {
  // A table at most half full with `count` ids, whose probes stay short.
  if (count > limit_) grow_to(count + count / 2);
  if (count * reserved_record_bytes > texts_capacity_) grow_texts(count * reserved_record_bytes - texts_size_);
  sources_.reserve(sources);
}

void ElementIds::grow_to(std::size_t count) {
  const std::size_t size = std::bit_ceil(std::max<std::size_t>(count + count / 3 + 1, 16));
  // Zeroed by the allocator, which need not clear memory that the system gave it afresh (a table of a large room).
  std::unique_ptr<std::uint32_t, Free> owned(static_cast<std::uint32_t*>(std::calloc(size, sizeof(std::uint32_t))));
  if (owned == nullptr) throw std::bad_alloc();
  std::uint32_t* const slots = owned.get();
  const std::size_t mask = size - 1;
  for (const char* at = texts_.get(); at != texts_.get() + texts_size_;) {
    const std::string_view text = text_at(at);
    std::size_t slot = util::keyed_hash(text, key_) & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = static_cast<std::uint32_t>(at - texts_.get() + 1);
    at = text.data() + text.size();
  }
  slots_ = std::move(owned);
  mask_ = mask;
  limit_ = size - size / 4;
}

void ElementIds::grow_texts(std::size_t more) {
  // Half as much again: a room a little larger than its reserve leaves less of it untouched.
  const std::size_t capacity =
      std::min(std::max({texts_capacity_ + texts_capacity_ / 2, texts_size_ + more, std::size_t{4096}}), most_texts);
  // A record's position must fit in a slot.
  if (capacity - texts_size_ < more) throw std::bad_alloc();
  char* texts = static_cast<char*>(std::realloc(texts_.get(), capacity));
  if (texts == nullptr) throw std::bad_alloc();
  static_cast<void>(texts_.release());
  texts_.reset(texts);
  texts_capacity_ = capacity;
}

void ElementIds::write_other_record(char tag, std::string_view id, std::size_t count) {
  const std::size_t size = id.size();
  if (texts_capacity_ - texts_size_ < most_head_bytes + size + count * most_short_record_bytes) {
    grow_texts(most_head_bytes + size + count * most_short_record_bytes);
  }
  char* const to = texts_.get() + texts_size_;
  const unsigned char head = size < long_size ? static_cast<unsigned char>(size) : long_size;
  to[0] = tag;
  to[1] = static_cast<char>(head);
  std::size_t bytes = 2;
  if (head == long_size) {
    std::memcpy(to + bytes, &size, sizeof size);
    bytes += sizeof size;
  }
  if (size != 0) std::memcpy(to + bytes, id.data(), size);
  texts_size_ += bytes + size;
}

std::string_view ElementIds::text_at(const char* at) {
  const unsigned char head = static_cast<unsigned char>(at[1]);
  if (head != long_size) return {at + 2, head};
  std::size_t size;
  std::memcpy(&size, at + 2, sizeof size);
  return {at + most_head_bytes, size};
}

void ElementIds::throw_long_name() { throw std::length_error("element source name too long"); }

ElementSource ElementIds::source_of(const SourceRun& run) {
  return {run.what, run.name_size == no_name ? std::nullopt
                                             : std::optional<std::string_view>(std::in_place, run.name, run.name_size)};
}

bool ElementIds::made_before(std::string_view id, std::size_t first_record, ElementSource source, bool shared) const {
  if (text_at(texts_.get() + first_record) != id) return false;
  const auto run = std::ranges::upper_bound(sources_, first_record, {}, &SourceRun::first);
  const ElementSource first = source_of(*std::prev(run));
  if (shared && first == source) return true;
  const std::string origin = first == source ? described(source) + " is listed twice"
                                             : "made from " + described(first) + " and from " + described(source);
  throw_duplicate(id, origin);
}

void check_listed_once(std::string_view element_prefix, std::string_view what, const std::vector<std::string>& names) {
  std::unordered_set<std::string_view, util::KeyedHash> seen;
  seen.reserve(names.size());
  for (const std::string& name : names) {
    if (!seen.insert(name).second) {
      throw_duplicate(std::string(element_prefix) + name, described({what, name}) + " is listed twice");
    }
  }
}

void check_enclave_element_ids(const EnclaveSpecificationV0& driver, const EnclaveSpecificationV0& python) {
  ElementIds ids;
  ids.add(attestation_specification_element_id(driver.id), {"driver enclave specification", driver.id});
  ids.add(attestation_specification_element_id(python.id), {"python enclave specification", python.id});
}

}  // namespace tessel::feature
