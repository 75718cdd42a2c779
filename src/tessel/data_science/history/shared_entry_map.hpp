#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <ranges>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tessel/util/keyed_hash.hpp"

// A map from exact byte-string keys to values that never change once added. The entries of
// a map built at once (insert_or_assign_all into an empty map) sit in a hash table; those
// added later in a balanced search tree over it, whose entries hide the table's of the same
// key. Copies share both, so copying a map costs a few pointers, and adding or replacing an
// entry copies only the tree nodes on its path (about 1.44 log2 n of them, one pointer to
// the entry each). Lookups give a pointer to the entry, null (end()) when there is none.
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

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const_iterator end() const { return nullptr; }

  const_iterator find(std::string_view key) const {
    for (const Node* node = root_.get(); node != nullptr;) {
      const int order = compare_keys(key, node->entry->first);
      if (order == 0) return node->entry.get();
      node = (order < 0 ? node->left : node->right).get();
    }
    return base_ == nullptr ? nullptr : base_->find(key);
  }
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  const Value& at(std::string_view key) const {
    const_iterator found = find(key);
    if (found == nullptr) throw std::out_of_range("SharedEntryMap::at");
    return found->second;
  }

  // Adds `value` under `key` unless the key is there; true when it was added.
  std::pair<const_iterator, bool> try_emplace(std::string key, Value value) {
    if (const_iterator found = find(key)) return {found, false};
    auto entry = std::make_shared<const value_type>(std::move(key), std::move(value));
    const_iterator added = entry.get();
    root_ = put(root_, std::move(entry));
    ++size_;
    return {added, true};
  }
  // Puts `value` under `key`, in place of the entry there if any (this map's own copy only).
  void insert_or_assign(std::string key, Value value) {
    if (!contains(key)) ++size_;
    root_ = put(root_, std::make_shared<const value_type>(std::move(key), std::move(value)));
  }

  using Entry = std::shared_ptr<const value_type>;

  // An entry of each of `values` in their order, under key_of(value): moved in from a range given to move
  // from, copied from any other. The entries share one block, which lives as long as any of them.
  template <std::ranges::sized_range Values, class KeyOf>
  static std::vector<Entry> make_entries(Values&& values, KeyOf key_of) {
    constexpr bool move = std::is_rvalue_reference_v<Values&&> && !std::is_const_v<std::remove_reference_t<Values>>;
    const std::size_t count = std::ranges::size(values);
    auto block = std::make_shared<std::vector<value_type>>();
    block->reserve(count);  // no entry moves once made
    for (auto& value : values) {
      std::string key = key_of(value);
      if constexpr (move) {
        block->emplace_back(std::move(key), std::move(value));
      } else {
        block->emplace_back(std::move(key), value);
      }
    }
    std::vector<Entry> entries;
    entries.reserve(count);
    for (const value_type& entry : *block) entries.emplace_back(block, &entry);
    return entries;
  }

  // Like insert_or_assign of each of `added` in turn: a later one replaces an earlier one with the same key.
  // An empty map puts them in its hash table, in one pass.
  void insert_or_assign_all(const std::vector<Entry>& added) {
    if (root_ == nullptr && base_ == nullptr) {
      build(added);
      return;
    }
    for (const Entry& entry : added) {
      if (!contains(entry->first)) ++size_;
      root_ = put(root_, entry);
    }
  }

  // Equal keys with equal values; an entry shared by both is not compared.
  bool operator==(const SharedEntryMap& other) const {
    if (size_ != other.size_) return false;
    const std::vector<const value_type*> mine = entries(), theirs = other.entries();
    return std::ranges::equal(mine, theirs, [](const auto* a, const auto* b) { return a == b || *a == *b; });
  }

 private:
  struct Node;
  using NodePointer = std::shared_ptr<const Node>;
  struct Node {
    std::shared_ptr<const value_type> entry;
    NodePointer left, right;
    int height = 1;
  };

  // The order of std::string's compare (bytes as unsigned, a prefix first), eight bytes at a time, without a call:
  // a key is compared on every level of a lookup.
  static int compare_keys(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t i = 0;
    for (; i + 8 <= common; i += 8) {
      const std::uint64_t x = big_endian(a.data() + i), y = big_endian(b.data() + i);
      if (x != y) return x < y ? -1 : 1;
    }
    for (; i < common; ++i) {
      const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
      if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }
  static std::uint64_t big_endian(const char* bytes) {
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
    return value;
  }
  // The entries of a map built at once by the hash of their keys, in open addressing: a key is looked for from the
  // slot its hash names onwards, up to the first empty slot. At most half the slots are full. It holds the entries
  // it was built of, and the hash key it was built with (a map copied into a forked child still finds them there).
  struct HashTable {
    struct Slot {
      std::uint64_t hash = 0;
      const value_type* entry = nullptr;
    };
    util::HashKey hash_key = util::process_hash_key();
    std::vector<Entry> entries;  // one of each key
    std::vector<Slot> slots;     // a power of two of them

    // `added` with the last of equal keys.
    explicit HashTable(const std::vector<Entry>& added)
        : slots(std::bit_ceil(std::max<std::size_t>(8, 2 * added.size()))) {
      entries.reserve(added.size());
      const std::size_t mask = slots.size() - 1;
      for (const Entry& entry : added) {
        const std::uint64_t hash = util::keyed_hash(entry->first, hash_key);
        std::size_t at = hash & mask;
        for (; slots[at].entry != nullptr; at = (at + 1) & mask) {
          if (slots[at].hash == hash && slots[at].entry->first == entry->first) break;
        }
        if (slots[at].entry == nullptr) {
          entries.push_back(entry);
        } else {
          // A key listed twice, which is rare: the later entry takes the earlier one's place.
          *std::ranges::find_if(entries, [&](const Entry& kept) { return kept.get() == slots[at].entry; }) = entry;
        }
        slots[at] = {hash, entry.get()};
      }
    }
    const value_type* find(std::string_view key) const {
      const std::uint64_t hash = util::keyed_hash(key, hash_key);
      const std::size_t mask = slots.size() - 1;
      for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots[at];
        if (slot.entry == nullptr) return nullptr;
        if (slot.hash == hash && slot.entry->first.size() == key.size() && compare_keys(key, slot.entry->first) == 0) {
          return slot.entry;
        }
      }
    }
  };

  static int height(const NodePointer& node) { return node == nullptr ? 0 : node->height; }
  static NodePointer make(std::shared_ptr<const value_type> entry, NodePointer left, NodePointer right) {
    const int tallest = std::max(height(left), height(right));
    return std::make_shared<const Node>(Node{std::move(entry), std::move(left), std::move(right), tallest + 1});
  }
  // `entry`, `left` and `right` as one subtree, rotated once or twice where the heights of
  // its sides differ by two.
  static NodePointer balance(std::shared_ptr<const value_type> entry, NodePointer left, NodePointer right) {
    if (height(left) > height(right) + 1) {
      if (height(left->left) < height(left->right)) {
        const Node& inner = *left->right;
        return make(inner.entry, make(left->entry, left->left, inner.left),
                    make(std::move(entry), inner.right, std::move(right)));
      }
      return make(left->entry, left->left, make(std::move(entry), left->right, std::move(right)));
    }
    if (height(right) > height(left) + 1) {
      if (height(right->right) < height(right->left)) {
        const Node& inner = *right->left;
        return make(inner.entry, make(std::move(entry), std::move(left), inner.left),
                    make(right->entry, inner.right, right->right));
      }
      return make(right->entry, make(std::move(entry), std::move(left), right->left), right->right);
    }
    return make(std::move(entry), std::move(left), std::move(right));
  }
  // A copy of the subtree `node` with `entry`, in place of the one with its key if any.
  static NodePointer put(const NodePointer& node, std::shared_ptr<const value_type> entry) {
    if (node == nullptr) return make(std::move(entry), nullptr, nullptr);
    const int order = compare_keys(entry->first, node->entry->first);
    if (order == 0) return make(std::move(entry), node->left, node->right);
    if (order < 0) return balance(node->entry, put(node->left, std::move(entry)), node->right);
    return balance(node->entry, node->left, put(node->right, std::move(entry)));
  }

  // This empty map made of `added`, the last of equal keys kept, in a hash table that every map copied or grown
  // from it shares.
  void build(const std::vector<Entry>& added) {
    base_ = std::make_shared<const HashTable>(added);
    size_ = base_->entries.size();
  }

  // The entries in key order: the tree's, and those of the table that none of the tree's hides.
  std::vector<const value_type*> entries() const {
    std::vector<const value_type*> listed;
    listed.reserve(size_);
    std::vector<const Node*> path;
    for (const Node* node = root_.get(); node != nullptr || !path.empty();) {
      for (; node != nullptr; node = node->left.get()) path.push_back(node);
      node = path.back();
      path.pop_back();
      listed.push_back(node->entry.get());
      node = node->right.get();
    }
    if (base_ != nullptr) {
      for (const Entry& entry : base_->entries) {
        if (find(entry->first) == entry.get()) listed.push_back(entry.get());
      }
      std::ranges::sort(listed,
                        [](const value_type* a, const value_type* b) { return compare_keys(a->first, b->first) < 0; });
    }
    return listed;
  }

  std::shared_ptr<const HashTable> base_;  // the entries of a map built at once, if it was
  NodePointer root_;                       // the entries added since, or all of them
  std::size_t size_ = 0;
};

}  // namespace tessel::data_science
