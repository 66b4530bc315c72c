/*
 * Runs a list of page steps in a separate Node.js process that drives the browser, and turns what
 * it reports into a PageRun. Find has to succeed first, since it fills in the three paths that
 * Drive builds its command from. Drive passes the plan over as a JSON file and gets back a text
 * file of tab-separated lines, which it sorts into maps keyed by step number.
 */
#include "tests/export/page_driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "tests/export/png_decode.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs on a field after lines and tabs are split, so an escaped newline can't break a record. A
// backslash before n gives a newline, before another character that character; a lone one at the
// end stays.
std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      out += text[i + 1] == 'n' ? '\n' : text[i + 1];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// The order of PATH outranks that of names: a later name in an earlier directory wins.
std::string FindProgram(const std::vector<std::string>& names) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    for (const std::string& name : names)
      if (::access((dir + "/" + name).c_str(), X_OK) == 0)
        return dir + "/" + name;
  return "";
}

bool PageDriver::Find(std::string* why) {
  browser_ = FindProgram({"chromium", "chromium-browser"});
  node_ = FindProgram({"node", "nodejs"});
  modules_ = BuiltProgram("tests/browser/node_modules");
  if (browser_.empty() || node_.empty()) {
    *why = "no Chromium or no Node.js here (scripts/install-deps installs them)";
    return false;
  }
  if (::access((modules_ + "/puppeteer-core/package.json").c_str(), R_OK) != 0) {
    *why = "puppeteer-core is not installed: " +
           ReadFileBytes(BuiltProgram("tests/browser/npm-install.txt"));
    return false;
  }
  return true;
}

// Each step must already be a JSON object, as it is pasted in unquoted.
PageRun PageDriver::Drive(const std::string& folder, const std::vector<std::string>& steps,
                          int width, int height, const std::string& work_dir, bool served) {
  const std::string where =
      served ? "\"serve\":\"" + folder + "\"" : "\"url\":\"file://" + folder + "/index.html\"";
  std::string plan = "{\"browser\":\"" + browser_ + "\"," + where +
                     ",\"width\":" + std::to_string(width) +
                     ",\"height\":" + std::to_string(height) + ",\"steps\":[";
  for (std::size_t i = 0; i < steps.size(); ++i)
    plan += (i ? "," : "") + steps[i];
  plan += "]}";
  const std::string plan_file = work_dir + "/plan.json", seen_file = work_dir + "/seen.txt";
  WriteFileBytes(plan_file, plan);
  const ProgramRun run = RunProgram(
      {node_, BuiltProgram("tests/browser/drive_page.js"), modules_, plan_file, seen_file}, "", {},
      120000);
  // EXPECT, not ASSERT, which can't be used in a function returning a value; reading goes on after
  // a failure.
  EXPECT_EQ(run.status, 0) << run.err;
  PageRun seen;
  std::stringstream lines(ReadFileBytes(seen_file));
  // Points into seen, so a new kind of result needs just a field and an entry here.
  std::map<std::string, std::map<int, std::string>*> by_step = {
      {"hash", &seen.hashes},          {"readout", &seen.readouts}, {"button", &seen.buttons},
      {"clipboard", &seen.clipboards}, {"status", &seen.statuses},  {"value", &seen.values},
      {"frames", &seen.frames}};
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> words;
    std::stringstream fields(line);
    for (std::string word; std::getline(fields, word, '\t');)
      words.push_back(Unescape(word));
    // For example, a line whose last three fields are 3, value and true sets values[3] to "true";
    // lines of another form are skipped.
    if (words.size() == 2 && words[0] == "error")
      seen.errors.push_back(words[1]);
    else if (words.size() == 2 && words[0] == "failed")
      seen.failed.push_back(words[1]);
    else if (words.size() == 4 && by_step.count(words[2]))
      (*by_step[words[2]])[std::stoi(words[1])] = words[3];
  }
  return seen;
}

// Colour type 2 means three bytes a pixel, which callers count on when they index by (y * width +
// x) * 3.
std::vector<std::uint8_t> ShotPixels(const std::string& path, int width, int height) {
  DecodedPng png;
  std::string error;
  EXPECT_TRUE(DecodePngFile(path, &png, &error)) << path << ": " << error;
  EXPECT_EQ(png.width_px, width);
  EXPECT_EQ(png.height_px, height);
  EXPECT_EQ(png.colour_type, 2);
  return png.pixels;
}
