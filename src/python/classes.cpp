#include "python/classes.hpp"

#include "python/compiled_room.hpp"
#include "tessel/data_science/compile_output.hpp"
#include "tessel/feature/data_lab_node.hpp"

#include <array>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessel::python {
namespace {

template <typename Value>
struct Instance {
  PyObject_HEAD Value value;
};

// Bytes of a compile output, made into a Python bytes object on their first read and kept:
// every later read gives that same object, and the C++ copy is let go once it is made.
class HeldBytes {
 public:
  explicit HeldBytes(std::string bytes) : bytes_(std::move(bytes)) {}

  PyRef read() {
    if (!object_) {
      object_ = make_bytes(bytes_);
      std::string().swap(bytes_);
    }
    return PyRef::borrow(object_.get());
  }

 private:
  std::string bytes_;
  PyRef object_;
};

// Contexts never change once made: every context read out of an output shares this one.
SharedContext share(data_science::CommitCompileContext context) {
  return std::make_shared<const data_science::CommitCompileContext>(std::move(context));
}

struct HeldRoomOutput {
  PyRef data_room;  // made by the compile, handed out as it is
  std::vector<HeldBytes> commits;
  HeldBytes high_level;
  SharedContext context;

  explicit HeldRoomOutput(CompiledRoom room) : HeldRoomOutput(std::move(room.data_room), std::move(room.output)) {}
  HeldRoomOutput(PyRef data_room_bytes, data_science::DataRoomCompileOutput output)
      : data_room(std::move(data_room_bytes)),
        commits(std::make_move_iterator(output.commits.begin()), std::make_move_iterator(output.commits.end())),
        high_level(std::move(output.high_level)),
        context(share(std::move(output.context))) {}
};

struct HeldCommitOutput {
  HeldBytes commit;
  HeldBytes high_level;
  SharedContext context;

  explicit HeldCommitOutput(data_science::CommitCompileOutput output)
      : commit(std::move(output.commit)),
        high_level(std::move(output.high_level)),
        context(share(std::move(output.context))) {}
};

using ContextObject = Instance<SharedContext>;
using CommitOutputObject = Instance<HeldCommitOutput>;
using DataRoomOutputObject = Instance<HeldRoomOutput>;
using DataLabNodeObject = Instance<long>;

template <typename Object>
void dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  std::destroy_at(&reinterpret_cast<Object*>(self)->value);
  type->tp_free(self);
  Py_DECREF(type);
}

template <ClassId id>
PyObject* refuse_construction(PyTypeObject*, PyObject*, PyObject*) {
  PyErr_SetString(PyExc_TypeError, (std::string("No constructor defined for ") + class_name(id)).c_str());
  return nullptr;
}

// Makes an instance of `id` holding `value`, moved in.
template <typename Object, typename Value, typename Source>
PyRef make_instance(ClassId id, Source value) {
  PyTypeObject* type = class_type(id);
  if (type == nullptr) {
    PyErr_Clear();
    throw std::runtime_error(std::string("An error occurred while initializing class ") + class_name(id));
  }
  PyRef object = checked(type->tp_alloc(type, 0));
  new (&reinterpret_cast<Object*>(object.get())->value) Value(std::move(value));
  return object;
}

template <typename Object>
auto& value_of(PyObject* self) {
  return reinterpret_cast<Object*>(self)->value;
}

// Getters: a list is new at every read, the bytes in it are made once; a context read shares
// the held context.
template <typename Body>
PyObject* getter(Body&& body) noexcept {
  try {
    return body().release();
  } catch (const PythonErrorSet&) {
    return nullptr;
  }
}

PyObject* room_data_room(PyObject* self, void*) {
  return getter([&] { return PyRef::borrow(value_of<DataRoomOutputObject>(self).data_room.get()); });
}
PyObject* room_commits(PyObject* self, void*) {
  return getter([&] {
    auto& commits = value_of<DataRoomOutputObject>(self).commits;
    PyRef list = checked(PyList_New(static_cast<Py_ssize_t>(commits.size())));
    for (std::size_t i = 0; i < commits.size(); ++i) {
      PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), commits[i].read().release());
    }
    return list;
  });
}
PyObject* room_high_level(PyObject* self, void*) {
  return getter([&] { return value_of<DataRoomOutputObject>(self).high_level.read(); });
}
PyObject* room_context(PyObject* self, void*) {
  return getter([&] { return make_context(value_of<DataRoomOutputObject>(self).context); });
}
PyObject* commit_commit(PyObject* self, void*) {
  return getter([&] { return value_of<CommitOutputObject>(self).commit.read(); });
}
PyObject* commit_high_level(PyObject* self, void*) {
  return getter([&] { return value_of<CommitOutputObject>(self).high_level.read(); });
}
PyObject* commit_context(PyObject* self, void*) {
  return getter([&] { return make_context(value_of<CommitOutputObject>(self).context); });
}

char empty_doc[] = "";

PyGetSetDef room_getset[] = {
    {"data_room", room_data_room, nullptr, empty_doc, nullptr},
    {"commits", room_commits, nullptr, empty_doc, nullptr},
    {"high_level", room_high_level, nullptr, empty_doc, nullptr},
    {"commit_context", room_context, nullptr, empty_doc, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyGetSetDef commit_getset[] = {
    {"commit", commit_commit, nullptr, empty_doc, nullptr},
    {"high_level", commit_high_level, nullptr, empty_doc, nullptr},
    {"commit_context", commit_context, nullptr, empty_doc, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// DataLabNode: an enumeration with no constructor, repr, int and equality with
// integers, and no ordering or hash.
PyObject* node_repr(PyObject* self) {
  auto node = feature::data_lab_node_from_value(value_of<DataLabNodeObject>(self));
  return PyUnicode_FromFormat("DataLabNode.%s", feature::data_lab_node_member_name(*node));
}

PyObject* node_int(PyObject* self) { return PyLong_FromLong(value_of<DataLabNodeObject>(self)); }

PyObject* node_richcompare(PyObject* self, PyObject* other, int op) {
  if (data_lab_node_value(self) == std::nullopt || (op != Py_EQ && op != Py_NE)) Py_RETURN_NOTIMPLEMENTED;
  long long mine = value_of<DataLabNodeObject>(self);
  long long theirs = 0;
  if (auto node = data_lab_node_value(other)) {
    theirs = *node;
  } else {
    theirs = PyLong_AsLongLong(other);
    if (theirs == -1 && PyErr_Occurred()) {
      PyErr_Clear();
      Py_RETURN_NOTIMPLEMENTED;
    }
  }
  return PyBool_FromLong((mine == theirs) == (op == Py_EQ));
}

PyType_Slot context_slots[] = {
    {Py_tp_doc, empty_doc},
    {Py_tp_new, reinterpret_cast<void*>(refuse_construction<ClassId::CommitContext>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(dealloc<ContextObject>)},
    {0, nullptr},
};
PyType_Slot commit_output_slots[] = {
    {Py_tp_doc, empty_doc},
    {Py_tp_new, reinterpret_cast<void*>(refuse_construction<ClassId::CommitOutput>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(dealloc<CommitOutputObject>)},
    {Py_tp_getset, commit_getset},
    {0, nullptr},
};
PyType_Slot room_output_slots[] = {
    {Py_tp_doc, empty_doc},
    {Py_tp_new, reinterpret_cast<void*>(refuse_construction<ClassId::DataRoomOutput>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(dealloc<DataRoomOutputObject>)},
    {Py_tp_getset, room_getset},
    {0, nullptr},
};
PyType_Slot node_slots[] = {
    {Py_tp_doc, empty_doc},
    {Py_tp_new, reinterpret_cast<void*>(refuse_construction<ClassId::DataLabNode>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(dealloc<DataLabNodeObject>)},
    {Py_tp_repr, reinterpret_cast<void*>(node_repr)},
    {Py_tp_str, reinterpret_cast<void*>(node_repr)},
    {Py_nb_int, reinterpret_cast<void*>(node_int)},
    {Py_tp_richcompare, reinterpret_cast<void*>(node_richcompare)},
    {Py_tp_hash, reinterpret_cast<void*>(PyObject_HashNotImplemented)},
    {0, nullptr},
};

// Like the built-in types, the classes take no new or reassigned attributes.
constexpr unsigned int class_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE;

// The classes read as built-in ones: their names carry the module "builtins", from which the interpreter gives them
// their `__module__` (a name without a module makes it warn). Their `tp_name` is then cut to the name alone, as a
// built-in type's is, so that the interpreter's own messages and reprs name them without the module.
constexpr std::string_view module_prefix = "builtins.";

PyType_Spec specs[] = {
    {"builtins.PyCommitCompileContext", sizeof(ContextObject), 0, class_flags, context_slots},
    {"builtins.DataScienceCommitCompileOutput", sizeof(CommitOutputObject), 0, class_flags, commit_output_slots},
    {"builtins.DataScienceDataRoomCompileOutput", sizeof(DataRoomOutputObject), 0, class_flags, room_output_slots},
    {"builtins.DataLabNode", sizeof(DataLabNodeObject), 0, class_flags, node_slots},
};

std::array<PyTypeObject*, 4> types{};

// An immutable type takes its attributes straight into its dictionary, while it is made.
bool set_class_attribute(PyTypeObject* type, const char* name, PyObject* value) {
  if (PyDict_SetItemString(type->tp_dict, name, value) != 0) return false;
  PyType_Modified(type);
  return true;
}

// The five members of DataLabNode are made once, with the type, and stored in it.
bool add_data_lab_node_members(PyTypeObject* type) {
  for (auto node : feature::all_data_lab_nodes) {
    PyRef member = PyRef::steal(type->tp_alloc(type, 0));
    if (!member) return false;
    value_of<DataLabNodeObject>(member.get()) = static_cast<long>(node);
    if (!set_class_attribute(type, feature::data_lab_node_member_name(node), member.get())) return false;
  }
  return true;
}

}  // namespace

const char* class_name(ClassId id) { return specs[static_cast<int>(id)].name + module_prefix.size(); }

PyTypeObject* class_type(ClassId id) {
  auto& cell = types[static_cast<int>(id)];
  if (cell != nullptr) return cell;
  PyObject* type = PyType_FromSpec(&specs[static_cast<int>(id)]);
  if (type == nullptr) return nullptr;
  auto* type_object = reinterpret_cast<PyTypeObject*>(type);
  // The interpreter keeps its own copy of the name it was given, which tp_name points into at first.
  type_object->tp_name += module_prefix.size();
  if (id == ClassId::DataLabNode && !add_data_lab_node_members(type_object)) {
    Py_DECREF(type);
    return nullptr;
  }
  cell = type_object;
  return cell;
}

PyRef make_context(SharedContext context) {
  return make_instance<ContextObject, SharedContext>(ClassId::CommitContext, std::move(context));
}

PyRef make_data_room_output(CompiledRoom&& room) {
  return make_instance<DataRoomOutputObject, HeldRoomOutput>(ClassId::DataRoomOutput, std::move(room));
}

PyRef make_commit_output(data_science::CommitCompileOutput&& output) {
  return make_instance<CommitOutputObject, HeldCommitOutput>(ClassId::CommitOutput, std::move(output));
}

SharedContext held_context(PyObject* object) {
  PyTypeObject* type = types[static_cast<int>(ClassId::CommitContext)];
  if (type == nullptr || !PyObject_TypeCheck(object, type)) return nullptr;
  return value_of<ContextObject>(object);
}

std::optional<long> data_lab_node_value(PyObject* object) {
  PyTypeObject* type = types[static_cast<int>(ClassId::DataLabNode)];
  if (type == nullptr || !PyObject_TypeCheck(object, type)) return std::nullopt;
  return value_of<DataLabNodeObject>(object);
}

}  // namespace tessel::python
