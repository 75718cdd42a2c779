#include "python/bytes_storage.hpp"

#include <limits>
#include <new>

namespace tessel::python {

char* BytesStorage::resize(std::size_t size) {
  if (size > static_cast<std::size_t>(std::numeric_limits<Py_ssize_t>::max())) throw std::bad_alloc();
  const auto length = static_cast<Py_ssize_t>(size);
  if (!bytes_ || PyBytes_GET_SIZE(bytes_.get()) == 0) {
    // A bytes object of no length may be the one the interpreter shares, which is never resized: a new one holds
    // everything there is to keep.
    bytes_ = PyRef::steal(PyBytes_FromStringAndSize(nullptr, length));
  } else {
    // Resizing needs the only reference; a failure lets the object go and leaves null.
    PyObject* object = bytes_.release();
    if (_PyBytes_Resize(&object, length) != 0) object = nullptr;
    bytes_ = PyRef::steal(object);
  }
  if (!bytes_) {
    // As for every other allocation of a call, running out of memory is a fatal error of the call.
    PyErr_Clear();
    throw std::bad_alloc();
  }
  return PyBytes_AS_STRING(bytes_.get());
}

PyRef BytesStorage::take() {
  if (!bytes_) resize(0);
  return std::move(bytes_);
}

}  // namespace tessel::python
