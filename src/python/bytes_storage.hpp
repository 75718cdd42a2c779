#pragma once

#include "python/py_ref.hpp"
#include "tessel/proto/storage.hpp"

namespace tessel::python {

// Storage that is a Python bytes object: an encoding written into it is handed to Python as it is, with no copy.
class BytesStorage final : public proto::Storage {
 public:
  char* resize(std::size_t size) override;
  // The bytes object, as long as the last resize made it (empty when nothing was written); the storage is empty after.
  PyRef take();

 private:
  PyRef bytes_;
};

// The bytes object that `write` fills through its storage.
template <class Write>
PyRef written_bytes(Write&& write) {
  BytesStorage storage;
  write(static_cast<proto::Storage&>(storage));
  return storage.take();
}

}  // namespace tessel::python
