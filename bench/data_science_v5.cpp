// Compiling generated v5 data science rooms of N table leaves, each read by one SQL
// computation, through the whole path of compile_data_science_data_room: read the JSON,
// write it back, compile, encode. Reports the time per node (2N nodes) and fits the growth.
// Then the same path for rooms of 10^5 and 10^6 raw leaves whose ids were chosen to share one
// slot of the element id table under its former, unkeyed hash, and for random ids of the kind.
// Then encoding and decoding the compiled 1,000-table room, next to a memcpy of its bytes.
// With TESSEL_BENCH_DUMP set to a path prefix, each definition is also written to
// PREFIX<N>.json (for bench/data_science_cpython.py, which times CPython on the same text).

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/codec_rates.hpp"
#include "tessel/data_science/dispatch.hpp"
#include "tessel/data_science/documents.hpp"
#include "tessel/messages/data_room.hpp"
#include "tests/support/colliding_ids.hpp"

namespace {

namespace ds = tessel::data_science;

std::string table_leaf(int i) {
  return fmt::format(
      R"({{"id":"table_{0}","name":"Table {0}","kind":{{"leaf":{{"isRequired":true,"kind":{{"table":{{"columns":[)"
      R"({{"name":"email","dataFormat":{{"isNullable":false,"dataType":"string"}},"validation":{{"name":"email","formatType":"EMAIL","allowNull":false}}}},)"
      R"({{"name":"amount","dataFormat":{{"isNullable":true,"dataType":"float"}},"validation":{{"name":"amount","formatType":"FLOAT","allowNull":true,"inRange":{{"greaterThanEquals":0.0}}}}}}],)"
      R"("validationNode":{{"staticContentSpecificationId":"static","pythonSpecificationId":"python","validation":{{"numRows":{{"atLeast":1}},"uniqueness":{{"uniqueKeys":[{{"columns":[0]}}]}}}}}}}}}}}}}}}})",
      i);
}

std::string sql_computation(int i) {
  return fmt::format(
      R"({{"id":"query_{0}","name":"Query {0}","kind":{{"computation":{{"kind":{{"sql":{{"specificationId":"sql",)"
      R"("statement":"SELECT email, SUM(amount) AS total FROM t{0} GROUP BY email","privacyFilter":{{"minimumRowsCount":10}},)"
      R"("dependencies":[{{"tableName":"t{0}","nodeId":"table_{0}"}}]}}}}}}}}}})",
      i);
}

// A v5 static room of `nodes` (their JSON, comma-separated), whose data owner and analyst hold
// `owner` and `analyst` (permissions, comma-separated).
std::string room_of(const std::string& nodes, const std::string& owner, const std::string& analyst) {
  return fmt::format(
      R"({{"v5":{{"static":{{"id":"bench","title":"Benchmark room","description":"Generated",)"
      R"("participants":[{{"user":"owner@x.org","permissions":[{}]}},{{"user":"analyst@x.org","permissions":[{}]}}],)"
      R"("nodes":[{}],"enableDevelopment":false,"enclaveRootCertificatePem":"-----BEGIN CERTIFICATE-----\n",)"
      R"("enclaveSpecifications":[{{"id":"static","attestationProtoBase64":"AA==","workerProtocol":1}},)"
      R"({{"id":"python","attestationProtoBase64":"AA==","workerProtocol":2}},{{"id":"sql","attestationProtoBase64":"AA==","workerProtocol":3}}],)"
      R"("dcrSecretIdBase64":null,"enableServersideWasmValidation":false,"enableTestDatasets":false,"enablePostWorker":false,)"
      R"("enableSqliteWorker":false,"enableSafePythonWorkerStacktrace":false,"enableAllowEmptyFilesInValidation":false}}}}}})",
      owner, analyst, nodes);
}

// A v5 static room: `tables` table leaves and as many SQL computations; one data owner of
// every table, one analyst of every computation.
std::string room(int tables) {
  std::string nodes;
  std::string owner;
  std::string analyst;
  for (int i = 0; i < tables; ++i) {
    const char* comma = i == 0 ? "" : ",";
    nodes += fmt::format("{}{},{}", comma, table_leaf(i), sql_computation(i));
    owner += fmt::format(R"({}{{"dataOwner":{{"nodeId":"table_{}"}}}})", comma, i);
    analyst += fmt::format(R"({}{{"analyst":{{"nodeId":"query_{}"}}}})", comma, i);
  }
  return room_of(nodes, owner, analyst);
}

const std::string& definition(int tables) {
  static std::map<int, std::string> definitions;
  auto [found, added] = definitions.try_emplace(tables);
  if (added) {
    found->second = room(tables);
    if (const char* prefix = std::getenv("TESSEL_BENCH_DUMP")) {
      std::ofstream(fmt::format("{}{}.json", prefix, tables), std::ios::binary) << found->second;
    }
  }
  return found->second;
}

void BM_CompileV5Room(benchmark::State& state) {
  const int tables = static_cast<int>(state.range(0));
  const std::string& text = definition(tables);
  std::size_t bytes = 0;
  for (auto _ : state) {
    tessel::proto::StringStorage data_room;
    auto output = ds::compile_data_room_versioned(ds::deserialize_data_room(text), data_room, text.size());
    bytes = data_room.bytes.size();
    benchmark::DoNotOptimize(output);
  }
  const int nodes = 2 * tables;
  state.SetComplexityN(nodes);
  state.counters["nodes"] = nodes;
  state.counters["per_node"] =
      benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["definition_bytes"] = static_cast<double>(text.size());
  state.counters["data_room_bytes"] = static_cast<double>(bytes);
  const std::size_t allocations = bench::allocations_of([&] {
    tessel::proto::StringStorage data_room;
    benchmark::DoNotOptimize(ds::compile_data_room_versioned(ds::deserialize_data_room(text), data_room, text.size()));
  });
  state.counters["allocations_per_node"] = static_cast<double>(allocations) / nodes;
}

BENCHMARK(BM_CompileV5Room)
    ->Arg(10)
    ->Arg(50)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Complexity(benchmark::oN);

// `bytes` as a JSON string.
std::string json_string(const std::string& bytes) {
  std::string text = "\"";
  for (const char c : bytes) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      text += fmt::format("\\u{:04x}", c);
    } else {
      text += c;
    }
  }
  return text + '"';
}

// A room of one raw leaf of each of the ids.
std::string leaf_room(const std::vector<std::string>& ids) {
  std::string nodes;
  for (const std::string& id : ids) {
    if (!nodes.empty()) nodes += ',';
    nodes += fmt::format(R"({{"id":{},"name":"Leaf","kind":{{"leaf":{{"isRequired":false,"kind":{{"raw":{{}}}}}}}}}})",
                         json_string(id));
  }
  return room_of(nodes, "", "");
}

void BM_CompileLeafIds(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const bool crafted = state.range(1) != 0;
  const std::string text = leaf_room(crafted ? tessel::test::colliding_ids(count) : tessel::test::random_ids(count));
  for (auto _ : state) {
    tessel::proto::StringStorage data_room;
    benchmark::DoNotOptimize(ds::compile_data_room_versioned(ds::deserialize_data_room(text), data_room, text.size()));
  }
}

BENCHMARK(BM_CompileLeafIds)
    ->ArgNames({"ids", "crafted"})
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The length-delimited DataRoom of the 1,000-table room.
const std::string& compiled_room() {
  static const std::string bytes = [] {
    tessel::proto::StringStorage data_room;
    ds::compile_data_room_versioned(ds::deserialize_data_room(definition(1000)), data_room);
    return std::move(data_room.bytes);
  }();
  return bytes;
}

using tessel::messages::DataRoom;

void BM_EncodeV5Room(benchmark::State& state) {
  static const DataRoom room = tessel::proto::decode_length_delimited<DataRoom>(compiled_room());
  bench::encode_rate(state, room);
}
void BM_DecodeV5Room(benchmark::State& state) { bench::decode_rate<DataRoom>(state, compiled_room()); }
void BM_OwningDecodeV5Room(benchmark::State& state) { bench::owning_decode_rate<DataRoom>(state, compiled_room()); }
void BM_MemcpyV5Room(benchmark::State& state) { bench::memcpy_rate(state, compiled_room()); }
BENCHMARK(BM_EncodeV5Room)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeV5Room)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwningDecodeV5Room)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyV5Room)->Unit(benchmark::kMillisecond);

}  // namespace
