// Every fuzz target's body run over its seeds and over each input that ever
// made a fuzzer fail (regressions/NAME/), so that a fault once mended stays
// mended in the normal suite.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_seeds.h"
#include "tests/fuzz/fuzz_targets.h"

// Names a target in failure messages.
static void PrintTo(const FuzzTarget& target, std::ostream* out) {
  *out << target.name;
}

namespace {

std::vector<std::string> RegressionInputs(const std::string& name) {
  std::vector<std::string> inputs;
  const std::filesystem::path dir = std::filesystem::path(VANTREL_FUZZ_REGRESSIONS_DIR) / name;
  std::error_code ignored;
  if (!std::filesystem::is_directory(dir, ignored))
    return inputs;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return inputs;
}

class FuzzRegression : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzRegression, SeedsAndPastFindingsRunClean) {
  const FuzzTarget target = GetParam();
  std::vector<std::string> inputs = FuzzSeeds(target.name);
  ASSERT_FALSE(inputs.empty()) << "no seeds for " << target.name;
  for (const std::string& input : RegressionInputs(target.name))
    inputs.push_back(input);
  for (const std::string& input : inputs) {
    // A fault ends the process with the target's message.
    EXPECT_EQ(target.body(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), 0);
  }
}

std::vector<FuzzTarget> AllTargets() {
  std::vector<FuzzTarget> targets;
  for (const FuzzTarget* t = kFuzzTargets; t->name != nullptr; ++t)
    targets.push_back(*t);
  return targets;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegression, ::testing::ValuesIn(AllTargets()),
                         [](const auto& target) { return std::string(target.param.name); });

}  // namespace
