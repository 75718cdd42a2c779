#pragma once

#include "python/family_values.hpp"
#include "python/py_ref.hpp"
#include "tessel/error.hpp"

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessel::python {

// How a parameter's Python value is converted before the operation runs.
enum class ArgKind {
  Text,          // str -> UTF-8 text
  Bytes,         // bytes only -> byte string
  ByteSequence,  // any sequence of 0..255 but str -> byte string
  ByteSequenceList,
  TextList,       // sequence of str but str -> texts
  CommitContext,  // PyCommitCompileContext -> its context, shared
  DataLabNode,    // DataLabNode -> its integer value
};

// How the operation's value is handed back to Python.
enum class ResultKind { Bytes, Text, Flag, TextList, DataRoomOutput, CommitOutput };

struct Param {
  const char* name;
  ArgKind kind;
};

// A str or bytes argument is read in place (a view of the object's own UTF-8 or byte buffer, which the caller holds
// for the whole call); a byte sequence of another kind is converted into a string.
using Arg = std::variant<std::string_view, std::string, std::vector<std::string>,
                         std::shared_ptr<const data_science::CommitCompileContext>, long>;

// The converted arguments of one call, in parameter order.
class Args {
 public:
  explicit Args(std::vector<Arg> values) : values_(std::move(values)) {}
  std::string_view text(std::size_t i) const {
    const Arg& value = values_.at(i);
    if (const auto* converted = std::get_if<std::string>(&value)) return *converted;
    return std::get<std::string_view>(value);
  }
  std::string_view bytes(std::size_t i) const { return text(i); }
  const std::vector<std::string>& list(std::size_t i) const {
    return std::get<std::vector<std::string>>(values_.at(i));
  }
  // Shared with the Python object it came from: an operation that changes it copies it.
  const data_science::CommitCompileContext& context(std::size_t i) const {
    return *std::get<std::shared_ptr<const data_science::CommitCompileContext>>(values_.at(i));
  }
  long integer(std::size_t i) const { return std::get<long>(values_.at(i)); }

 private:
  std::vector<Arg> values_;
};

// Bytes are a string, or the bytes object itself where the operation wrote them straight into one.
using Value = std::variant<std::string, bool, std::vector<std::string>, std::shared_ptr<CompiledRoom>,
                           std::shared_ptr<data_science::CommitCompileOutput>, PyRef>;

using Operation = Value (*)(Args&);

// One module function: its Python name, parameters, result kind, the prefix put before
// the text of a failure of its operation, and the operation. An operation that is not
// part of this build is null and fails with the prefix and "not available in this build".
struct FunctionSpec {
  const char* name;
  std::initializer_list<Param> params;
  ResultKind result;
  const char* prefix;
  Operation operation;
};

// A failure whose whole message is already made (a prefix other than the function's
// first, or a message without prefix). Raised as OSError unchanged.
struct Failure {
  std::string message;
};

// Runs `body`; a tessel::Error escaping it becomes a Failure of `prefix` + its text.
template <typename Body>
decltype(auto) stage(std::string_view prefix, Body&& body) {
  return with_prefix<Failure>(prefix, std::forward<Body>(body));
}

// The whole call frame: bind, convert, run, convert the result; every failure becomes
// the Python exception it stands for. Returns a new reference or null with an exception set.
PyObject* call_function(const FunctionSpec& spec, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept;

// The function's `__text_signature__` doc: "name(a, b)\n--\n\n".
std::string signature_doc(const FunctionSpec& spec);

}  // namespace tessel::python
