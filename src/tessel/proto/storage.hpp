#pragma once

#include <cstddef>
#include <string>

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

}  // namespace tessel::proto
