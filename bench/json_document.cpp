// Typed read and write of a large generated document, in MB/s of JSON text.
// With TESSEL_BENCH_DUMP set to a path, the document is also written there (for
// bench/json_cpython.py, which times CPython on the same text).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "bench/allocation_count.hpp"
#include "tessel/feature/enclave_specification.hpp"
#include "tessel/feature/format_type.hpp"
#include "tessel/feature/model_evaluation.hpp"
#include "tessel/json/json.hpp"

namespace {

namespace json = tessel::json;
namespace feature = tessel::feature;

// A member added to one of these structs takes part in the JSON only once its describe lists it
// too.
struct Member {
  std::string email;
  std::string role;
  std::uint32_t weight = 0;
  bool active = false;
  std::optional<std::string> note;
};
// The unnamed argument only selects the overload. Argument-dependent lookup finds it through
// Member, the template argument of Type, so it has to stay in Member's namespace.
constexpr auto describe(json::Type<Member>) {
  return json::record("Member", json::field("email", &Member::email), json::field("role", &Member::role),
                      json::field("weight", &Member::weight), json::field("active", &Member::active),
                      json::field("note", &Member::note));
}

struct Entry {
  std::string id;
  std::string name;
  std::vector<std::string> tags;
  std::vector<Member> members;
  feature::FormatType format = feature::FormatType::String;
  std::optional<feature::HashingAlgorithm> hashing;
  feature::EnclaveSpecificationV0 driver;
  std::optional<feature::ModelEvaluationConfig> evaluation;
  double score = 0;
  std::int64_t offset = 0;
};
// Keys need not equal member names: format goes under matchingIdFormat, hashing under
// hashMatchingIdWith.
constexpr auto describe(json::Type<Entry>) {
  using T = Entry;
  return json::record("Entry", json::field("id", &T::id), json::field("name", &T::name), json::field("tags", &T::tags),
                      json::field("members", &T::members), json::field("matchingIdFormat", &T::format),
                      json::field("hashMatchingIdWith", &T::hashing),
                      json::field("driverEnclaveSpecification", &T::driver),
                      json::field("modelEvaluation", &T::evaluation), json::field("score", &T::score),
                      json::field("offset", &T::offset));
}

struct Catalog {
  std::vector<Entry> entries;
};
constexpr auto describe(json::Type<Catalog>) {
  return json::record("Catalog", json::field("entries", &Catalog::entries));
}

// About 5 MB of JSON: many records, mostly strings, some numbers and enumerations.
const std::string& document() {
  // The initializer runs on the first call only: the benchmarks share one text, and the catalog
  // behind it is freed before any timing starts.
  static const std::string text = [] {
    Catalog catalog;
    // The fixed seed makes the same text in every process, so rates stay comparable. Adding,
    // removing or moving a call of next() changes the values drawn after it.
    std::uint64_t state = 1;
    const auto next = [&state] {
      // A linear congruential step; the unsigned product wraps modulo 2^64. Its low bits repeat
      // after short periods, so the shift drops them and leaves 31 bits.
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      return state >> 33;
    };
    for (int i = 0; i < 6000; ++i) {
      Entry entry;
      entry.id = "entry-" + std::to_string(i) + "-" + std::to_string(next());
      // The quotes have to be escaped in JSON and the accented letter takes two bytes in UTF-8, so
      // the strings are not all plain ASCII.
      entry.name = "Data clean room for campaign \"" + std::to_string(next() % 1000) + "\" (région " +
                   std::to_string(i % 17) + ")";
      for (int t = 0; t < 4; ++t) entry.tags.push_back("tag_" + std::to_string(next() % 100));
      for (int m = 0; m < 3; ++m) {
        // Braces evaluate from left to right, so the email draws before the weight. Only the
        // second member is inactive and has a note, whose newline needs an escape.
        entry.members.push_back({"user" + std::to_string(next() % 100000) + "@example.com",
                                 m == 0 ? "publisher" : "advertiser", static_cast<std::uint32_t>(next() % 5000),
                                 m % 2 == 0, m == 1 ? std::optional<std::string>("line one\nline two") : std::nullopt});
      }
      // Cycles through the values 0 to 6; the cast checks none of them against the enumeration.
      entry.format = static_cast<feature::FormatType>(i % 7);
      if (i % 2 == 0) entry.hashing = feature::HashingAlgorithm::Sha256Hex;
      entry.driver = {"driver-" + std::to_string(i % 3), std::string(160, static_cast<char>('A' + i % 26)),
                      static_cast<std::uint32_t>(i % 4)};
      // With the test on i % 2 above, this mixes set and empty optionals: entry 6 has both, entry
      // 2 only the hashing, entry 3 only the evaluation, entry 1 neither.
      if (i % 3 == 0) {
        entry.evaluation = feature::ModelEvaluationConfig{{feature::ModelEvaluationType::RocCurve},
                                                          {feature::ModelEvaluationType::Jaccard}};
      }
      entry.score = static_cast<double>(next() % 100000) / 1000.0;
      // A draw has 31 bits, so the cast keeps its value and the offset lies between -(2^31 - 1)
      // and 0.
      entry.offset = -static_cast<std::int64_t>(next());
      catalog.entries.push_back(std::move(entry));
    }
    std::string written = json::write(catalog);
    if (const char* path = std::getenv("TESSEL_BENCH_DUMP")) std::ofstream(path, std::ios::binary) << written;
    return written;
  }();
  return text;
}

// The machine is shared: of several runs the fastest is the most telling. The benchmark's one
// row reports the fastest of `runs` runs, so that its time and its rate are those of one run
// (the minimum of a repetition's rates would be the slowest run's).
template <class Run>
void fastest_run(benchmark::State& state, std::size_t bytes, Run run) {
  constexpr int runs = 9;
  for (auto _ : state) {
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < runs; ++i) {
      const auto start = std::chrono::steady_clock::now();
      // The lambdas passed below destroy their result before they return, so the time includes
      // freeing it.
      run();
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Counts as the iteration's time only because the benchmarks are registered with
    // UseManualTime.
    state.SetIterationTime(best);
  }
  // Bytes count once per iteration, not once per run, to match the time of a single run: 5,000,000
  // bytes at a best of 0.01 s give 500 MB/s.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_Read(benchmark::State& state) {
  const std::string& text = document();
  fastest_run(state, text.size(), [&] { benchmark::DoNotOptimize(json::read<Catalog>(text)); });
  // Counted over one extra read after the timing, so the number is that of a single read.
  state.counters["allocations"] =
      static_cast<double>(bench::allocations_of([&] { benchmark::DoNotOptimize(json::read<Catalog>(text)); }));
}

void BM_Write(benchmark::State& state) {
  const std::string& text = document();
  // Read before the timing starts, so that only the write is measured.
  const Catalog catalog = json::read<Catalog>(text);
  fastest_run(state, text.size(), [&] { benchmark::DoNotOptimize(json::write(catalog)); });
}

void BM_ReadWrite(benchmark::State& state) {
  const std::string& text = document();
  fastest_run(state, text.size(), [&] { benchmark::DoNotOptimize(json::write(json::read<Catalog>(text))); });
}

// A single iteration already holds all nine runs; without the fixed count the library would choose
// its own and repeat them.
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_ReadWrite)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
