// The compile of a room definition against simdjson's DOM parse of the same text followed by its compact
// serialization, the fastest JSON library's read and re-write of the input. Each parse takes a fresh parser, as a
// call of the module would. The definitions are the files TESSEL_BENCH_DEFINITIONS<N>.json (bench/run_all.py writes
// those of bench_data_science_v5 there).

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <simdjson.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

#include "tessel/data_science/dispatch.hpp"
#include "tessel/data_science/documents.hpp"

namespace {

namespace ds = tessel::data_science;

const std::string& definition(int tables) {
  static std::map<int, std::string> definitions;
  auto [found, added] = definitions.try_emplace(tables);
  if (added) {
    const char* prefix = std::getenv("TESSEL_BENCH_DEFINITIONS");
    if (prefix == nullptr) throw std::runtime_error("TESSEL_BENCH_DEFINITIONS names no files");
    std::ifstream file(fmt::format("{}{}.json", prefix, tables), std::ios::binary);
    found->second.assign(std::istreambuf_iterator<char>(file), {});
  }
  return found->second;
}

void BM_Compile(benchmark::State& state) {
  const std::string& text = definition(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    tessel::proto::StringStorage data_room;
    auto output = ds::compile_data_room_versioned(ds::deserialize_data_room(text), data_room, text.size());
    benchmark::DoNotOptimize(output);
  }
}

void BM_SimdjsonParseSerialize(benchmark::State& state) {
  const simdjson::padded_string text(definition(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    simdjson::dom::parser parser;
    simdjson::dom::element document;
    if (parser.parse(text).get(document) != simdjson::SUCCESS) {
      state.SkipWithError("simdjson could not parse the definition");
      break;
    }
    std::string written = simdjson::minify(document);
    benchmark::DoNotOptimize(written.data());
  }
}

BENCHMARK(BM_Compile)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_SimdjsonParseSerialize)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

}  // namespace
