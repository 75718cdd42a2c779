#include <tuple>

#include "tessel/json/compiled_codec.hpp"
#include "tessel/kd_media/documents/creation_record.hpp"

// The JSON reading and writing of the creation forms, which the creation inputs of every version
// read and write through under their own names.
static_assert(std::tuple_size_v<tessel::kd_media::CompiledCreationForms> == 3, "every compiled form is compiled here");
TESSEL_KD_MEDIA_CREATION_FORMS()
