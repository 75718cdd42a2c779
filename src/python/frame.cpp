#include "python/frame.hpp"

#include "python/classes.hpp"
#include "tessel/util/utf8.hpp"
#include "tessel/validation/reused_rules.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace tessel::python {
namespace {

// Names of the argument kinds in conversion refusals.
constexpr const char* text_kind = "str";
constexpr const char* bytes_kind = "bytes";
constexpr const char* sequence_kind = "Sequence";

[[noreturn]] void raise_type_error(const std::string& message) {
  PyErr_SetString(PyExc_TypeError, message.c_str());
  throw PythonErrorSet{};
}

[[noreturn]] void refuse(PyObject* object, const char* wanted) {
  raise_type_error(fmt::format("'{}' object cannot be converted to '{}'", type_name(object), wanted));
}

// The binding error texts name the function as "name()".
std::string quoted_list(const std::vector<const char*>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += names.size() == 2 ? " and " : (i + 1 == names.size() ? ", and " : ", ");
    out += "'";
    out += names[i];
    out += "'";
  }
  return out;
}

// Binds positional and keyword arguments to the parameters; all or nothing.
std::vector<PyObject*> bind(const FunctionSpec& spec, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  const std::size_t count = spec.params.size();
  const std::string function = std::string(spec.name) + "()";
  if (static_cast<std::size_t>(nargs) > count) {
    raise_type_error(function + " takes " + std::to_string(count) + " positional arguments but " +
                     std::to_string(nargs) + " " + (nargs == 1 ? "was" : "were") + " given");
  }
  std::vector<PyObject*> bound(count, nullptr);
  for (Py_ssize_t i = 0; i < nargs; ++i) bound[i] = args[i];
  const Py_ssize_t keywords = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
  for (Py_ssize_t k = 0; k < keywords; ++k) {
    PyObject* keyword = PyTuple_GET_ITEM(kwnames, k);
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(keyword, &size);
    if (utf8 == nullptr) throw PythonErrorSet{};
    const std::string_view name(utf8, static_cast<std::size_t>(size));
    std::size_t index = 0;
    for (const Param& param : spec.params) {
      if (name == param.name) break;
      ++index;
    }
    if (index == count) {
      raise_type_error(function + " got an unexpected keyword argument '" + std::string(name) + "'");
    }
    if (bound[index] != nullptr) {
      raise_type_error(function + " got multiple values for argument '" + std::string(name) + "'");
    }
    bound[index] = args[nargs + k];
  }
  std::vector<const char*> missing;
  std::size_t index = 0;
  for (const Param& param : spec.params) {
    if (bound[index++] == nullptr) missing.push_back(param.name);
  }
  if (!missing.empty()) {
    raise_type_error(function + " missing " + std::to_string(missing.size()) + " required positional argument" +
                     (missing.size() == 1 ? "" : "s") + ": " + quoted_list(missing));
  }
  return bound;
}

// The UTF-8 text of a str, in the object (which keeps it for as long as it lives).
std::string_view text_of(PyObject* object) {
  if (!PyUnicode_Check(object)) refuse(object, text_kind);
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(object, &size);
  if (utf8 == nullptr) throw PythonErrorSet{};
  return {utf8, static_cast<std::size_t>(size)};
}

std::string_view bytes_of(PyObject* object) {
  if (!PyBytes_Check(object)) refuse(object, bytes_kind);
  return {PyBytes_AS_STRING(object), static_cast<std::size_t>(PyBytes_GET_SIZE(object))};
}

std::string to_text(PyObject* object) { return std::string(text_of(object)); }

// The most items reserved ahead from a sequence's own length, which may lie: past it the
// result grows as items arrive.
constexpr Py_ssize_t reserved_items_limit = 4096;

// A sequence other than a str; the item iterator of it, and the number of items to reserve.
PyRef sequence_items(PyObject* object, std::size_t& reserve) {
  if (PyUnicode_Check(object)) raise_type_error("a 'str' is not accepted as a sequence");
  if (!PySequence_Check(object)) refuse(object, sequence_kind);
  Py_ssize_t length = PySequence_Size(object);
  if (length < 0) {
    PyErr_Clear();
    length = 0;
  }
  reserve = static_cast<std::size_t>(std::min(length, reserved_items_limit));
  return checked(PyObject_GetIter(object));
}

std::string to_byte_sequence(PyObject* object) {
  if (PyBytes_Check(object)) return std::string(bytes_of(object));
  // Before the sequence test, which a str passes: the refusal names the kind that is wanted.
  if (PyUnicode_Check(object)) raise_type_error("a 'str' is not accepted as bytes");
  if (PyByteArray_Check(object)) {
    return std::string(PyByteArray_AS_STRING(object), static_cast<std::size_t>(PyByteArray_GET_SIZE(object)));
  }
  std::size_t reserve = 0;
  PyRef items = sequence_items(object, reserve);
  std::string out;
  out.reserve(reserve);
  while (PyRef item = PyRef::steal(PyIter_Next(items.get()))) {
    long value = PyLong_AsLong(item.get());
    if (value == -1 && PyErr_Occurred()) throw PythonErrorSet{};
    if (value < 0 || value > 255) {
      PyErr_SetString(PyExc_OverflowError, "out of range integral type conversion attempted");
      throw PythonErrorSet{};
    }
    out.push_back(static_cast<char>(value));
  }
  if (PyErr_Occurred()) throw PythonErrorSet{};
  return out;
}

template <typename Convert>
std::vector<std::string> to_list(PyObject* object, Convert convert) {
  std::size_t reserve = 0;
  PyRef items = sequence_items(object, reserve);
  std::vector<std::string> out;
  out.reserve(reserve);
  while (PyRef item = PyRef::steal(PyIter_Next(items.get()))) out.push_back(convert(item.get()));
  if (PyErr_Occurred()) throw PythonErrorSet{};
  return out;
}

Arg convert(PyObject* object, ArgKind kind) {
  switch (kind) {
    case ArgKind::Text:
      return text_of(object);
    case ArgKind::Bytes:
      return bytes_of(object);
    case ArgKind::ByteSequence:
      // Bytes never change, so they are read in place; any other sequence is copied out.
      if (PyBytes_Check(object)) return bytes_of(object);
      return to_byte_sequence(object);
    case ArgKind::ByteSequenceList:
      return to_list(object, to_byte_sequence);
    case ArgKind::TextList:
      return to_list(object, to_text);
    case ArgKind::CommitContext:
      if (SharedContext context = held_context(object)) return context;
      refuse(object, class_name(ClassId::CommitContext));
    case ArgKind::DataLabNode:
      if (auto value = data_lab_node_value(object)) return *value;
      refuse(object, class_name(ClassId::DataLabNode));
  }
  std::abort();
}

// A TypeError raised while converting `param` is replaced by one that names it, keeping
// the first error's cause.
void name_argument_in_type_error(const Param& param) {
  if (!PyErr_ExceptionMatches(PyExc_TypeError)) return;
  PyRef first = PyRef::steal(PyErr_GetRaisedException());
  PyRef text = PyRef::steal(PyObject_Str(first.get()));
  if (!text) return;
  PyRef message = PyRef::steal(PyUnicode_FromFormat("argument '%s': %U", param.name, text.get()));
  if (!message) return;
  PyRef replacement = PyRef::steal(PyObject_CallOneArg(PyExc_TypeError, message.get()));
  if (!replacement) return;
  PyException_SetCause(replacement.get(), PyException_GetCause(first.get()));
  PyErr_SetRaisedException(replacement.release());
}

// An OverflowError or UnicodeEncodeError raised while converting `param` keeps its type and
// message, which callers may test, and gains the note "argument 'NAME'" (shown with it in a
// traceback), so that it says which argument it is about.
void name_argument_in_value_error(const Param& param) {
  if (!PyErr_ExceptionMatches(PyExc_OverflowError) && !PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) return;
  PyRef raised = PyRef::steal(PyErr_GetRaisedException());
  PyRef note = PyRef::steal(PyUnicode_FromFormat("argument '%s'", param.name));
  if (note) {
    PyRef added = PyRef::steal(PyObject_CallMethod(raised.get(), "add_note", "O", note.get()));
    if (!added) PyErr_Clear();
  } else {
    PyErr_Clear();
  }
  PyErr_SetRaisedException(raised.release());
}

std::vector<Arg> convert_all(const FunctionSpec& spec, const std::vector<PyObject*>& bound) {
  std::vector<Arg> values;
  values.reserve(bound.size());
  std::size_t index = 0;
  for (const Param& param : spec.params) {
    try {
      values.push_back(convert(bound[index++], param.kind));
    } catch (const PythonErrorSet&) {
      name_argument_in_type_error(param);
      name_argument_in_value_error(param);
      throw;
    }
  }
  return values;
}

PyRef text_list(const std::vector<std::string>& texts) {
  PyRef list = checked(PyList_New(static_cast<Py_ssize_t>(texts.size())));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), make_str(texts[i]).release());
  }
  return list;
}

PyRef to_python(ResultKind kind, Value value) {
  switch (kind) {
    case ResultKind::Bytes:
      if (auto* written = std::get_if<PyRef>(&value)) return std::move(*written);
      return make_bytes(std::get<std::string>(value));
    case ResultKind::Text:
      return make_str(std::get<std::string>(value));
    case ResultKind::Flag:
      return PyRef::steal(PyBool_FromLong(std::get<bool>(value)));
    case ResultKind::TextList:
      return text_list(std::get<std::vector<std::string>>(value));
    case ResultKind::DataRoomOutput:
      return make_data_room_output(std::move(*std::get<std::shared_ptr<CompiledRoom>>(value)));
    case ResultKind::CommitOutput:
      return make_commit_output(std::move(*std::get<std::shared_ptr<data_science::CommitCompileOutput>>(value)));
  }
  std::abort();
}

// Raises OSError with `prefix` and `message` (UTF-8) as PyErr_SetString would with the two joined: the text ends at
// a NUL. An ASCII text is copied once, straight into the str: a mismatch that quotes two rooms is megabytes long.
void raise_os_error(std::string_view prefix, std::string_view message) {
  message = message.substr(0, message.find('\0'));
  if (!util::ascii(prefix) || !util::ascii(message)) {
    const std::string joined = std::string(prefix).append(message);
    PyErr_SetString(PyExc_OSError, joined.c_str());
    return;
  }
  PyRef text = PyRef::steal(PyUnicode_New(static_cast<Py_ssize_t>(prefix.size() + message.size()), 127));
  if (!text) return;
  char* data = static_cast<char*>(PyUnicode_DATA(text.get()));
  std::copy(prefix.begin(), prefix.end(), data);
  std::copy(message.begin(), message.end(), data + prefix.size());
  PyErr_SetObject(PyExc_OSError, text.get());
}

// The exception class of internal fatal errors: derived from BaseException so that a
// handler for Exception does not swallow it.
PyObject* fatal_error_class() {
  static PyObject* cls = PyErr_NewException("_tessel_py.TesselFatalError", PyExc_BaseException, nullptr);
  return cls;
}

void raise_fatal(const char* message) noexcept {
  PyObject* cls = fatal_error_class();
  if (cls == nullptr) {
    std::fprintf(stderr, "_tessel_py: fatal error: %s\n", message);
    std::abort();
  }
  PyErr_SetString(cls, message);
}

// A host failure while making the result: a MemoryError stays one; any other pending exception becomes a fatal
// error.
void raise_fatal_from_pending() noexcept {
  if (PyErr_ExceptionMatches(PyExc_MemoryError)) return;
  PyRef pending = PyRef::steal(PyErr_GetRaisedException());
  PyRef text = pending ? PyRef::steal(PyObject_Str(pending.get())) : PyRef();
  const char* message = text ? PyUnicode_AsUTF8(text.get()) : nullptr;
  PyErr_Clear();
  raise_fatal(message != nullptr ? message : "failed to make the result object");
}

// Makes, on the thread's first call, what a call that runs out of memory needs to fail cleanly, each of which is made
// on a thread's first use of it and aborts the process when there is no memory for it then: this module's
// thread-local storage (the flag's), the C++ runtime's exception state (which throwing reads) and the registration of
// the thread-local rules' destructor.
void prepare_thread() noexcept {
  thread_local bool prepared = false;
  if (prepared) return;
  static_cast<void>(std::uncaught_exceptions());
  validation::keep_rules({});
  prepared = true;
}

}  // namespace

std::string type_name(PyObject* object) {
  PyRef name = PyRef::steal(PyType_GetQualName(Py_TYPE(object)));
  const char* utf8 = name ? PyUnicode_AsUTF8(name.get()) : nullptr;
  if (utf8 == nullptr) {
    PyErr_Clear();
    return Py_TYPE(object)->tp_name;
  }
  return utf8;
}

std::string signature_doc(const FunctionSpec& spec) {
  std::string doc = std::string(spec.name) + "(";
  bool first = true;
  for (const Param& param : spec.params) {
    if (!first) doc += ", ";
    doc += param.name;
    first = false;
  }
  return doc + ")\n--\n\n";
}

PyObject* call_function(const FunctionSpec& spec, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept {
  prepare_thread();
  try {
    std::vector<Arg> values;
    try {
      values = convert_all(spec, bind(spec, args, nargs, kwnames));
    } catch (const PythonErrorSet&) {
      return nullptr;
    }
    Value value;
    try {
      if (spec.operation == nullptr) throw Failure{std::string(spec.prefix) + "not available in this build"};
      Args call_args(std::move(values));
      value = spec.operation(call_args);
    } catch (const Failure& failure) {
      raise_os_error({}, failure.message);
      return nullptr;
    } catch (const Error& error) {
      raise_os_error(spec.prefix, error.message());
      return nullptr;
    }
    try {
      return to_python(spec.result, std::move(value)).release();
    } catch (const PythonErrorSet&) {
      raise_fatal_from_pending();
      return nullptr;
    }
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
    return nullptr;
  } catch (const std::exception& fatal) {
    raise_fatal(fatal.what());
    return nullptr;
  } catch (...) {
    raise_fatal("unknown internal error");
    return nullptr;
  }
}

}  // namespace tessel::python
