// Writes the seed corpus of every fuzz target: DIR/NAME/seed-N.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/fuzz/fuzz_seeds.h"
#include "tests/fuzz/fuzz_targets.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vantrel_fuzz_seeds DIR\n");
    return 2;
  }
  // The table ends at the entry whose name is null.
  for (const FuzzTarget* t = kFuzzTargets; t->name != nullptr; ++t) {
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / t->name;
    std::filesystem::create_directories(dir);
    int n = 0;
    for (const std::string& seed : FuzzSeeds(t->name)) {
      // Numbering restarts at 0 for each target. Truncating replaces a seed of the same number,
      // but files numbered beyond the present list stay in the directory. Binary mode keeps the
      // bytes unchanged.
      std::ofstream out(dir / ("seed-" + std::to_string(n++)), std::ios::binary | std::ios::trunc);
      out.write(seed.data(), static_cast<std::streamsize>(seed.size()));
    }
  }
  return 0;
}
