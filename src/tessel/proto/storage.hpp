#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

namespace tessel::proto {

// Storage that an encoding is written into, provided by whoever keeps the bytes (the Python module gives the
// bytes object it returns), so that a large encoding is written once, where it stays.
class Storage {
 public:
  // Makes the storage `size` bytes long, keeping its first bytes (as many as both lengths have); returns its start,
  // which may have moved. Throws std::bad_alloc when there is no room.
  virtual char* resize(std::size_t size) = 0;

 protected:
  ~Storage() = default;
};

// Storage in a string of its own.
class StringStorage final : public Storage {
 public:
  char* resize(std::size_t size) override {
    // Of the length handed to the operation, which may be larger than asked for, `size` is kept.
    bytes.resize_and_overwrite(size, [size](char*, std::size_t) { return size; });
    return bytes.data();
  }

  std::string bytes;
};

// Storage in a block of its own, grown in place where the allocator can (as a Python bytes object is) rather than
// copied at every step: for an encoding that is only looked at, such as one compared with given bytes.
class BlockStorage final : public Storage {
 public:
  BlockStorage() = default;
  BlockStorage(const BlockStorage&) = delete;
  BlockStorage& operator=(const BlockStorage&) = delete;
  ~BlockStorage() { std::free(data_); }

  char* resize(std::size_t size) override {
    char* grown = static_cast<char*>(std::realloc(data_, size == 0 ? 1 : size));
    if (grown == nullptr) throw std::bad_alloc();
    data_ = grown;
    size_ = size;
    return data_;
  }

  std::string_view bytes() const { return {data_, size_}; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace tessel::proto
