# Writes a C++ source that embeds every file of the resource list with .incbin, in name order.
# A file's name is its path relative to GENERATED_ROOT (assembled templates) or to ROOT.
# Called at build time:
#   cmake -DROOT=... -DGENERATED_ROOT=... -DOUTPUT=... -DLIST=... -P embed_resources.cmake
cmake_minimum_required(VERSION 3.25)

file(STRINGS "${LIST}" paths)
set(entries "")
foreach(path IN LISTS paths)
  string(FIND "${path}" "${GENERATED_ROOT}/" generated)
  if(generated EQUAL 0)
    file(RELATIVE_PATH name "${GENERATED_ROOT}" "${path}")
  else()
    file(RELATIVE_PATH name "${ROOT}" "${path}")
  endif()
  # A tab sorts before every character of a name, so the entries sort by name.
  list(APPEND entries "${name}\t${path}")
endforeach()
list(SORT entries)
set(asm "")
set(table "")
set(index 0)
set(previous "")
foreach(entry IN LISTS entries)
  string(FIND "${entry}" "\t" tab)
  string(SUBSTRING "${entry}" 0 ${tab} name)
  math(EXPR after "${tab} + 1")
  string(SUBSTRING "${entry}" ${after} -1 path)
  if(name STREQUAL previous)
    message(FATAL_ERROR "Two resources are named ${name}")
  endif()
  set(previous "${name}")
  string(APPEND asm
    "    \".pushsection .rodata\\n.balign 16\\n.global tessel_resource_${index}\\n.hidden tessel_resource_${index}\\ntessel_resource_${index}:\\n\"\n"
    "    \".incbin \\\"${path}\\\"\\n.global tessel_resource_${index}_end\\n.hidden tessel_resource_${index}_end\\ntessel_resource_${index}_end:\\n.byte 0\\n.popsection\\n\"\n")
  string(APPEND table "    {\"${name}\", tessel_resource_${index}, tessel_resource_${index}_end},\n")
  math(EXPR index "${index} + 1")
endforeach()
set(decls "")
math(EXPR last "${index} - 1")
if(index GREATER 0)
  foreach(i RANGE 0 ${last})
    string(APPEND decls "extern const char tessel_resource_${i}[];\nextern const char tessel_resource_${i}_end[];\n")
  endforeach()
endif()
set(content "// Generated from the files under resources/; do not edit.
#include \"tessel/resources/embedded.hpp\"

__asm__(
${asm}    \"\");

extern \"C\" {
${decls}}

namespace tessel::resources {

const std::span<const EmbeddedFile> embedded_files() {
  static const EmbeddedFile files[] = {
${table}    {nullptr, nullptr, nullptr},
  };
  return {files, std::size(files) - 1};
}

}  // namespace tessel::resources
")
file(WRITE "${OUTPUT}.tmp" "${content}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
