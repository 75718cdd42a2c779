// The timings a message benchmark compares, each in bytes per second of the encoding: encoding a message,
// decoding its encoding into views (one arena per decode, released with it) and, for comparison, into the
// message structs, and copying the same bytes into a fresh buffer. Each decode also reports its allocations
// and page faults per decode (one decode and the release of what it built). Include this header in one
// translation unit of a benchmark binary (allocation_count.hpp replaces operator new).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <sys/resource.h>

#include "bench/allocation_count.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/proto/view_decode.hpp"

namespace bench {

// The page faults of the process so far: freed memory that the allocator returned to the system is faulted in
// again when it is used next, which can cost more than the work itself.
inline long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

inline void set_rate(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

template <class M>
void encode_rate(benchmark::State& state, const M& message) {
  std::size_t size = 0;
  for (auto _ : state) {
    std::string bytes = tessel::proto::encode_length_delimited(message);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  set_rate(state, size);
}

// Runs `decode` (which decodes and releases what it made) as the benchmark's loop, then once more for the counts.
template <class Decode>
void decode_rate_of(benchmark::State& state, const std::string& bytes, Decode&& decode) {
  for (auto _ : state) decode();
  set_rate(state, bytes.size());
  const long faults_before = minor_faults();
  state.counters["allocations"] = static_cast<double>(allocations_of(decode));
  state.counters["page_faults"] = static_cast<double>(minor_faults() - faults_before);
}

template <class M>
void decode_rate(benchmark::State& state, const std::string& bytes) {
  decode_rate_of(state, bytes, [&] {
    tessel::proto::Arena arena;
    const auto& view = tessel::proto::decode_view<M>(bytes, arena);
    benchmark::DoNotOptimize(&view);
  });
}

template <class M>
void owning_decode_rate(benchmark::State& state, const std::string& bytes) {
  decode_rate_of(state, bytes, [&] {
    M decoded = tessel::proto::decode_length_delimited<M>(bytes);
    benchmark::DoNotOptimize(&decoded);
  });
}

// The physical limit.
inline void memcpy_rate(benchmark::State& state, const std::string& source) {
  for (auto _ : state) {
    std::string copy;
    copy.resize_and_overwrite(source.size(), [&](char* data, std::size_t size) {
      std::memcpy(data, source.data(), size);
      return size;
    });
    benchmark::DoNotOptimize(copy.data());
  }
  set_rate(state, source.size());
}

}  // namespace bench
