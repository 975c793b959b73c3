// Cost of one save point: three JSON records of about 2 KB each set and flushed.
//   BM_SqliteStoreFlush: the file store (one transaction, full sync per flush), so the figure is
//     bound by the disk's sync, not by the CPU; reported as wall time per flush.
//   BM_MemoryStoreFlush: the same work on the memory store, the cost without any file.
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace cg;
namespace fs = std::filesystem;

std::string Record(int kind, int64_t iteration) {
  std::string s = "{\"revision\":" + std::to_string(iteration) + ",\"items\":{";
  for (int i = 0; s.size() < 2000; ++i) {
    s += "\"item" + std::to_string(kind * 100 + i) + "\":{\"IsBought\":true,\"IsAcquirable\":false,\"AdsWatched\":" +
         std::to_string((iteration + i) % 7) + "},";
  }
  s.back() = '}';
  return s + "}";
}

void SaveThreeRecords(benchmark::State& state, KeyValueStore& store) {
  // Two versions of each record, alternated, so that consecutive flushes differ without building
  // text inside the timed loop.
  const std::string records[2][3] = {{Record(0, 0), Record(1, 0), Record(2, 0)},
                                     {Record(0, 1), Record(1, 1), Record(2, 1)}};
  int64_t iteration = 0;
  for (auto _ : state) {
    const auto& r = records[iteration++ & 1];
    store.SetString("_playerDataSave", r[0]);
    store.SetString("AcquireStatuses", r[1]);
    store.SetString("_boughtStatus", r[2]);
    if (!store.Flush()) {
      state.SkipWithError("flush failed");
      break;
    }
  }
  state.counters["bytes_per_flush"] =
      static_cast<double>(records[0][0].size() + records[0][1].size() + records[0][2].size());
}

void BM_SqliteStoreFlush(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("cg_store_bench_" + std::to_string(getpid()));
  fs::remove_all(dir);
  Log::SetConsoleEnabled(false);
  {
    auto store = SqliteStore::Open(dir.string());
    if (!dynamic_cast<SqliteStore*>(store.get())) {
      state.SkipWithError("no SQLite store could be opened in the temp directory");
    } else {
      SaveThreeRecords(state, *store);
    }
  }
  Log::SetConsoleEnabled(true);
  fs::remove_all(dir);
}
BENCHMARK(BM_SqliteStoreFlush)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MemoryStoreFlush(benchmark::State& state) {
  MemoryStore store;
  SaveThreeRecords(state, store);
}
BENCHMARK(BM_MemoryStoreFlush)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
