#include <tuple>

#include "tessel/json/compiled_codec.hpp"
#include "tessel/media_insights/documents/creation_record.hpp"

// The JSON reading and writing of the creation forms, which the creation inputs of every version
// read and write through under their own names.
static_assert(std::tuple_size_v<tessel::media_insights::CompiledCreationForms> == 4,
              "every compiled form is compiled here");
TESSEL_MEDIA_INSIGHTS_CREATION_FORMS()
