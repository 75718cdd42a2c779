#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <ranges>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// A map from exact byte-string keys to values that never change once added. Copies of it
// share the entries, so copying a room's nodes costs one pointer per entry and never copies
// what an entry holds. Lookups give a pointer to the entry, null (end()) when there is none.
namespace tessel::data_science {

template <class Value>
class SharedEntryMap {
 public:
  using value_type = std::pair<const std::string, Value>;
  using const_iterator = const value_type*;  // only what find() gives: an entry or end()

  SharedEntryMap() = default;
  // Like a std::map made from a list: the first of two equal keys stays.
  SharedEntryMap(std::initializer_list<std::pair<std::string, Value>> entries) {
    for (const auto& [key, value] : entries) try_emplace(key, value);
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const_iterator end() const { return nullptr; }

  const_iterator find(std::string_view key) const {
    const auto at = lower_bound(key);
    return at != entries_.end() && (*at)->first == key ? at->get() : nullptr;
  }
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  const Value& at(std::string_view key) const {
    const_iterator found = find(key);
    if (found == nullptr) throw std::out_of_range("SharedEntryMap::at");
    return found->second;
  }

  // Adds `value` under `key` unless the key is there; true when it was added.
  std::pair<const_iterator, bool> try_emplace(std::string key, Value value) {
    const auto at = lower_bound(key);
    if (at != entries_.end() && (*at)->first == key) return {at->get(), false};
    const auto added = entries_.insert(at, std::make_shared<const value_type>(std::move(key), std::move(value)));
    return {added->get(), true};
  }
  // Puts `value` under `key`, in place of the entry there if any (this map's own copy only).
  void insert_or_assign(std::string key, Value value) {
    const auto at = lower_bound(key);
    auto entry = std::make_shared<const value_type>(std::move(key), std::move(value));
    if (at != entries_.end() && (*at)->first == entry->first) {
      *at = std::move(entry);
    } else {
      entries_.insert(at, std::move(entry));
    }
  }

  using Entry = std::shared_ptr<const value_type>;

  // An entry of each of `values` in their order, under key_of(value): moved in from a range given to move
  // from, copied from any other.
  template <std::ranges::input_range Values, class KeyOf>
  static std::vector<Entry> make_entries(Values&& values, KeyOf key_of) {
    constexpr bool move = std::is_rvalue_reference_v<Values&&> && !std::is_const_v<std::remove_reference_t<Values>>;
    std::vector<Entry> entries;
    if constexpr (std::ranges::sized_range<Values>) entries.reserve(std::ranges::size(values));
    for (auto& value : values) {
      std::string key = key_of(value);
      if constexpr (move) {
        entries.push_back(std::make_shared<const value_type>(std::move(key), std::move(value)));
      } else {
        entries.push_back(std::make_shared<const value_type>(std::move(key), value));
      }
    }
    return entries;
  }

  // Like insert_or_assign of each of `added` in turn: a later one replaces an earlier one with the same key.
  // Sorts once instead of shifting the entries at every insert.
  void insert_or_assign_all(const std::vector<Entry>& added) {
    Entries sorted = entries_;  // before the added ones, so that an added one replaces them
    sorted.insert(sorted.end(), added.begin(), added.end());
    std::ranges::stable_sort(sorted, {}, [](const auto& entry) { return std::string_view(entry->first); });
    entries_.clear();
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      if (i + 1 == sorted.size() || sorted[i + 1]->first != sorted[i]->first) entries_.push_back(std::move(sorted[i]));
    }
  }

  // Equal keys with equal values; an entry shared by both is not compared.
  bool operator==(const SharedEntryMap& other) const {
    return std::ranges::equal(entries_, other.entries_, [](const auto& mine, const auto& theirs) {
      return mine == theirs || *mine == *theirs;
    });
  }

 private:
  using Entries = std::vector<Entry>;

  typename Entries::iterator lower_bound(std::string_view key) {
    return std::ranges::lower_bound(entries_, key, {}, [](const auto& entry) { return std::string_view(entry->first); });
  }
  typename Entries::const_iterator lower_bound(std::string_view key) const {
    return std::ranges::lower_bound(entries_, key, {}, [](const auto& entry) { return std::string_view(entry->first); });
  }

  Entries entries_;  // ordered by key
};

}  // namespace tessel::data_science
