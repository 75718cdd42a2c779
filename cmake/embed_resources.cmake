# Writes a C++ source that embeds every file of the resource list with .incbin.
# Called at build time: cmake -DROOT=... -DOUTPUT=... -DLIST=... -P embed_resources.cmake
file(STRINGS "${LIST}" files)
set(asm "")
set(table "")
set(index 0)
foreach(path IN LISTS files)
  file(RELATIVE_PATH name "${ROOT}" "${path}")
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
