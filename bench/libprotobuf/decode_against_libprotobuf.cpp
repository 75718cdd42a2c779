// Decoding one compiled room with tessel's codec (into views in an arena, and into the message
// structs) and with libprotobuf's generated C++ on an arena, side by side. The room is the length-delimited DataRoom in
// the file that TESSEL_BENCH_ROOM names (bench/run_all.py writes the compiled 1,000-table room there).

#include <benchmark/benchmark.h>
#include <google/protobuf/arena.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "data_room.pb.h"
#include "tessel/messages/data_room.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/proto/view_decode.hpp"

namespace {

const std::string& room_bytes() {
  static const std::string bytes = [] {
    const char* path = std::getenv("TESSEL_BENCH_ROOM");
    if (path == nullptr) throw std::runtime_error("TESSEL_BENCH_ROOM names no file");
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }();
  return bytes;
}

// The message without its length prefix, as libprotobuf parses it.
std::string_view room_body() { return tessel::proto::delimited_body(room_bytes()); }

void BM_TesselDecode(benchmark::State& state) {
  for (auto _ : state) {
    tessel::proto::Arena arena;
    const auto& room = tessel::proto::decode_view<tessel::messages::DataRoom>(room_bytes(), arena);
    benchmark::DoNotOptimize(&room);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * room_bytes().size()));
}

void BM_TesselOwningDecode(benchmark::State& state) {
  for (auto _ : state) {
    auto room = tessel::proto::decode_length_delimited<tessel::messages::DataRoom>(room_bytes());
    benchmark::DoNotOptimize(&room);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * room_bytes().size()));
}

void BM_LibprotobufArenaDecode(benchmark::State& state) {
  const std::string_view body = room_body();
  for (auto _ : state) {
    google::protobuf::Arena arena;
    auto* room = google::protobuf::Arena::CreateMessage<data_room::DataRoom>(&arena);
    if (!room->ParseFromArray(body.data(), static_cast<int>(body.size()))) {
      state.SkipWithError("libprotobuf could not parse the room");
      break;
    }
    benchmark::DoNotOptimize(room);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * room_bytes().size()));
}

BENCHMARK(BM_TesselDecode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TesselOwningDecode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LibprotobufArenaDecode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
