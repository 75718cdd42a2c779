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

// A map from exact byte-string keys to values that never change once added. The entries
// sit in a balanced search tree whose nodes copies share, so copying a map costs two
// pointers, and adding or replacing an entry copies only the nodes on its path (about
// 1.44 log2 n of them, one pointer to the entry each). Lookups give a pointer to the
// entry, null (end()) when there is none.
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
    return nullptr;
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
  // An empty map is built in one pass over the sorted entries, one tree node each.
  void insert_or_assign_all(const std::vector<Entry>& added) {
    if (root_ == nullptr) {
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

  // This empty map made of `added`, the last of equal keys kept. The tree's nodes share one block, which the map
  // owns (bulk_) and every map copied or grown from it shares: the nodes point at each other without owning, so that
  // the block is one allocation and no node in it counts references.
  void build(const std::vector<Entry>& added) {
    std::vector<const Entry*> sorted;
    sorted.reserve(added.size());
    for (const Entry& entry : added) sorted.push_back(&entry);
    std::ranges::stable_sort(sorted,
                             [](const Entry* a, const Entry* b) { return compare_keys((*a)->first, (*b)->first) < 0; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      if (i + 1 < sorted.size() && (*sorted[i])->first == (*sorted[i + 1])->first) continue;
      sorted[kept++] = sorted[i];
    }
    sorted.resize(kept);
    auto block = std::make_shared<std::vector<Node>>();
    block->reserve(kept);  // no node moves once made
    root_ = subtree(sorted, 0, kept, *block);
    bulk_ = std::move(block);
    size_ = kept;
  }
  // The sorted entries [begin, end) as a tree whose sides differ in size, and so in height, by one at most, its nodes
  // made in `block`; the pointer to its root owns nothing.
  static NodePointer subtree(const std::vector<const Entry*>& sorted, std::size_t begin, std::size_t end,
                             std::vector<Node>& block) {
    if (begin == end) return nullptr;
    const std::size_t middle = begin + (end - begin) / 2;
    NodePointer left = subtree(sorted, begin, middle, block);
    NodePointer right = subtree(sorted, middle + 1, end, block);
    const int tallest = std::max(height(left), height(right));
    const Node& made = block.emplace_back(Node{*sorted[middle], std::move(left), std::move(right), tallest + 1});
    return NodePointer(NodePointer(), &made);
  }

  // The entries in key order.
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
    return listed;
  }

  std::shared_ptr<const void> bulk_;  // the block of the nodes built at once, if any; held longer than the tree
  NodePointer root_;
  std::size_t size_ = 0;
};

}  // namespace tessel::data_science
