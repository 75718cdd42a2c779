#pragma once

#include "python/family_values.hpp"
#include "python/py_ref.hpp"

#include <memory>
#include <optional>

namespace tessel::python {

// The four module classes, in registration order. Their type objects are made on first
// use and kept for the life of the process.
enum class ClassId { CommitContext, CommitOutput, DataRoomOutput, DataLabNode };

const char* class_name(ClassId id);

// The type object of a class, made on first use; null with an exception set if the
// host refuses to make it.
PyTypeObject* class_type(ClassId id);

// Contexts never change once made, so every Python object that holds one shares it.
using SharedContext = std::shared_ptr<const data_science::CommitCompileContext>;

PyRef make_context(SharedContext context);
// The outputs move out of `room` and `output` (python/compiled_room.hpp, compile_output.hpp).
PyRef make_data_room_output(CompiledRoom&& room);
PyRef make_commit_output(data_science::CommitCompileOutput&& output);

// The context held by a PyCommitCompileContext, or null when `object` is not one.
SharedContext held_context(PyObject* object);

// The integer value of a DataLabNode member, or nothing when `object` is not one.
std::optional<long> data_lab_node_value(PyObject* object);

}  // namespace tessel::python
