// The web map's pages in the system's headless Chromium, driven through
// tests/browser/drive_page.js: a plan of steps run on a page opened from disk
// or served over HTTP, and what the driver saw.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PageRun {
  std::vector<std::string> errors;
  std::vector<std::string> failed;
  std::map<int, std::string> hashes;    // by step
  std::map<int, std::string> readouts;  // by step
  std::map<int, std::string> buttons;   // by step
  std::map<int, std::string> clipboards;
  std::map<int, std::string> statuses;  // by step, when the page said something
  std::map<int, std::string> values;    // by step: an eval's value as JSON
  std::map<int, std::string> frames;    // by step: the frames a screencast wrote
};

class PageDriver {
 public:
  // Finds Chromium, Node.js and the driver's modules; false with the reason
  // in why when one is missing.
  bool Find(std::string* why);

  // Runs the steps (JSON objects) on the page of folder in a width x height
  // window, from disk or served as a static web host serves it; the plan and
  // the result are kept in work_dir.
  PageRun Drive(const std::string& folder, const std::vector<std::string>& steps, int width,
                int height, const std::string& work_dir, bool served = false);

 private:
  std::string browser_, node_, modules_;
};

// A program on the PATH, or "".
std::string FindProgram(const std::vector<std::string>& names);

// The RGB pixels of a width x height screenshot.
std::vector<std::uint8_t> ShotPixels(const std::string& path, int width, int height);
