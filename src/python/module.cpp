// The _tessel_py extension module: made once per process, for one interpreter only.

#include "python/classes.hpp"
#include "python/functions.hpp"
#include "python/warm_up_documents.hpp"

#include <atomic>
#include <cstdint>
#include <string>

namespace tessel::python {
namespace {

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT, "_tessel_py", "", 0, nullptr, nullptr, nullptr, nullptr, nullptr,
};

std::atomic<std::int64_t> owner_interpreter{-1};
PyObject* module_cell = nullptr;

// Appends `name` to the module's __all__ (made on first use) and sets the attribute.
bool add_object(PyObject* module, const char* name, PyObject* object) {
  PyRef all = PyRef::steal(PyObject_GetAttrString(module, "__all__"));
  if (!all) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return false;
    PyErr_Clear();
    all = PyRef::steal(PyList_New(0));
    if (!all || PyObject_SetAttrString(module, "__all__", all.get()) != 0) return false;
  }
  if (!PyList_Check(all.get())) {
    PyErr_SetString(PyExc_TypeError, "__all__ must be a list");
    return false;
  }
  PyRef text = PyRef::steal(PyUnicode_FromString(name));
  if (!text || PyList_Append(all.get(), text.get()) != 0) {
    PyErr_Clear();
    PyErr_SetString(PyExc_SystemError, "could not append __name__ to __all__");
    return false;
  }
  return PyObject_SetAttrString(module, name, object) == 0;
}

bool run_module_body(PyObject* module) {
  for (ClassId id : {ClassId::CommitContext, ClassId::CommitOutput, ClassId::DataRoomOutput, ClassId::DataLabNode}) {
    PyTypeObject* type = class_type(id);
    if (type == nullptr || !add_object(module, class_name(id), reinterpret_cast<PyObject*>(type))) return false;
  }
  PyRef module_name = PyRef::steal(PyUnicode_FromString(module_def.m_name));
  if (!module_name) return false;
  for (PyMethodDef& def : method_defs()) {
    PyRef function = PyRef::steal(PyCFunction_NewEx(&def, module, module_name.get()));
    if (!function) return false;
    PyRef name = PyRef::steal(PyObject_GetAttrString(function.get(), "__name__"));
    if (!name) return false;
    const char* utf8 = PyUnicode_Check(name.get()) ? PyUnicode_AsUTF8(name.get()) : nullptr;
    if (utf8 == nullptr) {
      if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "__name__ must be a string");
      return false;
    }
    if (!add_object(module, utf8, function.get())) return false;
  }
  return true;
}

// Compiles the warm-up documents through the module's own compile functions and lets the results go, so that the
// first compile of a process finds every layer it runs (arguments, the library, the returned objects) mapped and
// warm. A failure skips its document and nothing more: the import does not fail.
void warm_up(PyObject* module) {
  for (const WarmUpCall& call : warm_up_calls()) {
    PyRef compile = PyRef::steal(PyObject_GetAttrString(module, std::string(call.function).c_str()));
    PyRef text =
        PyRef::steal(PyUnicode_FromStringAndSize(call.document.data(), static_cast<Py_ssize_t>(call.document.size())));
    if (!compile || !text || !PyRef::steal(PyObject_CallOneArg(compile.get(), text.get()))) PyErr_Clear();
  }
}

PyObject* initialise() {
  const std::int64_t interpreter = PyInterpreterState_GetID(PyInterpreterState_Get());
  if (interpreter == -1) return nullptr;
  std::int64_t expected = -1;
  if (!owner_interpreter.compare_exchange_strong(expected, interpreter) && expected != interpreter) {
    PyErr_SetString(PyExc_ImportError,
                    "_tessel_py does not support sub-interpreters: it can only be imported once per process");
    return nullptr;
  }
  if (module_cell != nullptr) return Py_NewRef(module_cell);
  PyRef module = PyRef::steal(PyModule_Create(&module_def));
  if (!module || !run_module_body(module.get())) return nullptr;
  warm_up(module.get());
  module_cell = Py_NewRef(module.get());
  return module.release();
}

}  // namespace
}  // namespace tessel::python

PyMODINIT_FUNC PyInit__tessel_py() { return tessel::python::initialise(); }
