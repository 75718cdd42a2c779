#include "tessel/json/compiled_codec.hpp"
#include "tessel/lookalike_media/documents/compute_record.hpp"
#include "tessel/lookalike_media/documents/creation_record.hpp"
#include "tessel/lookalike_media/room/documents.hpp"

// The JSON reading and writing of the record forms, which the records of every version read and
// write through under their own names.
TESSEL_JSON_COMPILED_RECORD(, tessel::lookalike_media::ComputeForm<false>)
TESSEL_JSON_COMPILED_RECORD(, tessel::lookalike_media::ComputeForm<true>)
TESSEL_JSON_COMPILED_RECORD(, tessel::lookalike_media::CreationForm<false>)
TESSEL_JSON_COMPILED_RECORD(, tessel::lookalike_media::CreationForm<true>)
TESSEL_JSON_COMPILED_RECORD(, tessel::lookalike_media::DataRoomFields)
