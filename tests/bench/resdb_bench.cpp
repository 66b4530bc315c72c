// Costs of the record database: lookup over a full directory, reading a
// record, and a whole rewrite on adding.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "hosts/headless_host.h"
#include "machine/host.h"
#include "resdb/vl_database.h"
#include "resdb/vl_write.h"
#include "tests/resdb/vl_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

HeadlessHost host;

void OpenDatabase(const std::vector<Record>& records) {
  InstallHost(&host);
  ResetVLState();
  WriteFileBytes("bench.tdb", DatabaseBytes(records));
  VLOpen("bench.tdb");
}

// The name looked for is the last of 65,534: every entry is read once.
void BM_FindLastOfAFullDirectory(benchmark::State& state) {
  TempDir dir;
  std::vector<Record> records(kVlMostRecords, Record{"filler", 0, "", ""});
  records.back().name = "last.rec";
  OpenDatabase(records);
  for (auto _ : state) {
    char name[] = "LAST.REC";
    benchmark::DoNotOptimize(VLFind(name));
  }
  state.SetItemsProcessed(state.iterations() * kVlMostRecords);
  ResetVLState();
}
BENCHMARK(BM_FindLastOfAFullDirectory)->Unit(benchmark::kMillisecond);

void BM_ReadTheTransparencyTable(benchmark::State& state) {
  TempDir dir;
  OpenDatabase({{"u7pal.pal", 0, std::string(768, 'p'), ""},
                {"d7ozava.dat", 0, std::string(65536, 't'), ""}});
  std::vector<char> buffer(65536);
  for (auto _ : state)
    benchmark::DoNotOptimize(VLReadData(1, buffer.data()));
  state.SetBytesProcessed(state.iterations() * 65536);
  ResetVLState();
}
BENCHMARK(BM_ReadTheTransparencyTable);

// Adding and deleting a record to the viewer's three-record database: two
// whole rewrites, each put on disk before the rename.
void BM_AddAndDeleteOnTheViewersDatabase(benchmark::State& state) {
  TempDir dir;
  OpenDatabase({{"u7pal.pal", 0, std::string(768, 'p'), ""},
                {"mp.pcx", 0, std::string(2000, 'm'), ""},
                {"d7ozava.dat", 0, std::string(65536, 't'), ""}});
  const std::string data(1000, 'x');
  for (auto _ : state) {
    VLAdd(0, "extra", "", data.data(), static_cast<std::uint32_t>(data.size()));
    VLDelete(3);
  }
  ResetVLState();
}
BENCHMARK(BM_AddAndDeleteOnTheViewersDatabase)->Unit(benchmark::kMillisecond);

}  // namespace
