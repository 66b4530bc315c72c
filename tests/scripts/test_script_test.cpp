// scripts/test, the command CI runs, over stand-ins for the checkers, cmake,
// ctest and the fuzz script: every stage runs whatever the ones before it
// gave, the last line holds the totals and the status says whether anything
// failed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

void WriteScript(const std::string& path, const std::string& text) {
  WriteFileBytes(path, "#!/bin/sh\n" + text);
  ASSERT_EQ(::chmod(path.c_str(), 0755), 0) << path;
}

// The stand-ins take what they do from the environment: the checkers that
// find something, the status of each build, the summary line each test run
// prints, what the fuzz script prints and its status.
void WriteStandIns() {
  // The paths are relative, while the test puts dir.File("bin") on PATH, so the current directory
  // has to be the test's TempDir here.
  std::filesystem::create_directories("repo/scripts");
  std::filesystem::create_directories("repo/base");
  std::filesystem::create_directories("bin");
  WriteFileBytes("repo/base/colour.cpp", "int x;\n");
  // A checker named in CHECKS_FAILING finds something in the one source file,
  // said as clang-format says it.
  for (const std::string checker : {"clang-format", "shellcheck", "eslint"}) {
    WriteScript("bin/" + checker, "case \" $CHECKS_FAILING \" in *\" " + checker +
                                      " \"*)\n"
                                      "  echo './base/colour.cpp:1:1: error: code should be "
                                      "clang-formatted [-Wclang-format-violations]' >&2\n"
                                      "  exit 1 ;;\n"
                                      "esac\n");
  }
  // The script under test is the real one from the source tree. copy_file throws when the target
  // exists, so each directory can be filled only once.
  std::filesystem::copy_file(std::string(VANTREL_SOURCE_DIR) + "/scripts/test",
                             "repo/scripts/test");
  WriteScript("repo/scripts/install-deps", "exit 0\n");
  // The %b turns each backslash-n in FUZZ_OUTPUT into a line break, which is why the test's
  // strings hold "\\n".
  WriteScript("repo/scripts/fuzz", "printf '%b' \"$FUZZ_OUTPUT\"\nexit \"$FUZZ_STATUS\"\n");
  WriteScript("bin/cmake",
              "if [ \"$1\" = --build ]; then\n"
              "  [ \"$2\" = build-sanitize ] && exit \"$SANITIZE_BUILD_STATUS\"\n"
              "  [ \"$2\" = build-wasm ] && exit \"$WASM_BUILD_STATUS\"\n"
              "  exit 0\n"
              "fi\n"
              "while [ $# -gt 0 ]; do [ \"$1\" = -B ] && mkdir -p \"$2\"; shift; done\n");
  WriteScript("bin/emcmake", "exec \"$@\"\n");
  // The status is 1 even for a summary without failures, yet the "all pass" case expects 0, so the
  // result has to come from the summary line.
  WriteScript("bin/ctest",
              "case \"$PWD\" in\n"
              "  */build) echo \"$PLAIN_SUMMARY\" ;;\n"
              "  */build-sanitize) echo \"$SANITIZE_SUMMARY\" ;;\n"
              "esac\n"
              "exit 1\n");
}

TEST(TestScript, RunsEveryStageAndEndsWithTheTotals) {
  const std::string all_ten = "100% tests passed, 0 tests failed out of 10";
  const std::string two_of_ten = "80% tests passed, 2 tests failed out of 10";
  const std::string fuzz_clean =
      "== fuzz_vl_read: 100 executions in 60 s, no findings\\n"
      "== fuzz_vl_write: 90 executions in 60 s, no findings\\n";
  const std::string fuzz_finding =
      "== fuzz_vl_read: 100 executions in 60 s, no findings\\n"
      "== fuzz_vl_write FAILED after 12 executions (status 1):\\n";
  // Totals add tests, fuzz targets and checkers: "all pass" is 10 + 10 + 2 + 3 = 25. A failed
  // build or a run without a summary counts as one failure and adds no passes, so the failed
  // sanitize build gives 8 + 2 + 3 = 13 passed and 2 + 1 = 3 failed. A WebAssembly build that
  // succeeds adds nothing.
  struct Case {
    const char* what;
    std::string plain_summary;
    int sanitize_build_status;
    std::string fuzz_output;
    int fuzz_status;
    std::string last_line;
    int status;
    std::string failed_stages;  // "" when nothing failed
    int wasm_build_status = 0;
    std::string checks_failing = "";  // the checkers that find something
  };
  const Case cases[] = {
      {"all pass", all_ten, 0, fuzz_clean, 0, "25 passed, 0 failed", 0, ""},
      {"plain tests fail", two_of_ten, 0, fuzz_clean, 0, "23 passed, 2 failed", 1,
       "the plain tests"},
      {"the plain tests end without a summary", "Segmentation fault", 0, fuzz_clean, 0,
       "15 passed, 1 failed", 1, "the plain tests"},
      {"the sanitized build fails", two_of_ten, 2, fuzz_clean, 0, "13 passed, 3 failed", 1,
       "the plain tests, the sanitize build"},
      {"a fuzz target finds something", all_ten, 0, fuzz_finding, 1, "24 passed, 1 failed", 1,
       "the fuzz targets"},
      {"the fuzz targets cannot be built", all_ten, 0, "", 1, "23 passed, 1 failed", 1,
       "the fuzz targets"},
      {"the WebAssembly build fails", all_ten, 0, fuzz_clean, 0, "25 passed, 1 failed", 1,
       "the WebAssembly build", 2},
      {"clang-format and eslint find something", all_ten, 0, fuzz_clean, 0, "23 passed, 2 failed",
       1, "the C++ formatting, the page's scripts", 0, "clang-format eslint"},
  };
  for (const Case& c : cases) {
    // A new directory for each case keeps build directories from one run out of the next.
    TempDir dir;
    WriteStandIns();
    const ProgramRun run = RunProgram(
        {"/bin/bash", "repo/scripts/test"}, "",
        {"PATH=" + dir.File("bin") + ":/usr/bin:/bin", "PLAIN_SUMMARY=" + c.plain_summary,
         "SANITIZE_SUMMARY=" + all_ten,
         "SANITIZE_BUILD_STATUS=" + std::to_string(c.sanitize_build_status),
         "WASM_BUILD_STATUS=" + std::to_string(c.wasm_build_status), "FUZZ_OUTPUT=" + c.fuzz_output,
         "FUZZ_STATUS=" + std::to_string(c.fuzz_status), "CHECKS_FAILING=" + c.checks_failing});
    ASSERT_TRUE(run.exited) << c.what;
    EXPECT_EQ(run.status, c.status) << c.what << ":\n" << run.out << run.err;
    std::string out = run.out;
    ASSERT_FALSE(out.empty()) << c.what;
    // Dropping the final line break lets rfind stop at the one before the last line. With a single
    // line, npos + 1 wraps to 0 and the whole text is compared.
    out.pop_back();
    EXPECT_EQ(out.substr(out.rfind('\n') + 1), c.last_line) << c.what << ":\n" << run.out;
    // Both headings are expected in every case, including those where an earlier stage failed.
    EXPECT_NE(run.out.find("== sanitize build in build-sanitize"), std::string::npos) << c.what;
    EXPECT_NE(run.out.find("== fuzz targets, a minute each"), std::string::npos) << c.what;
    // The files clang-format would change are named.
    EXPECT_EQ(run.out.find("\n  base/colour.cpp\n") != std::string::npos,
              c.checks_failing.find("clang-format") != std::string::npos)
        << c.what << ":\n"
        << run.out;
    if (c.failed_stages.empty()) {
      EXPECT_EQ(run.out.find("== failed:"), std::string::npos) << c.what;
    } else {
      // The closing line break makes the list exact at its end, so an additional failed stage
      // after the expected ones would not match.
      EXPECT_NE(run.out.find("== failed: " + c.failed_stages + "\n"), std::string::npos)
          << c.what << ":\n"
          << run.out;
    }
  }
}

}  // namespace
