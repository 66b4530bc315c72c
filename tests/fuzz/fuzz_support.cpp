/*
 * Gives the fuzz targets a clean start for each input: one directory made on first use and emptied
 * on every entry, one host whose output is cleared before each run, and the resets gathered in one
 * call. A target enters the directory before it writes files, since plain names resolve against
 * the current directory. FuzzBytes only moves forward, so the order of reads decides what each
 * byte means.
 */
#include "tests/fuzz/fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/viewer_state.h"
#include "gfx/bitmap.h"
#include "gfx/pcx.h"
#include "machine/dosfs.h"
#include "resdb/vl_database.h"

namespace {

std::string work_dir;

void RemoveWorkDir() {
  if (work_dir.empty())
    return;
  std::error_code ignored;
  // Moves out first, so that the process does not stand in a directory being deleted.
  DosChangeDirectory(std::filesystem::temp_directory_path(ignored).string());
  std::filesystem::remove_all(work_dir, ignored);
  work_dir.clear();
}

}  // namespace

void EnterFuzzDirectory() {
  if (work_dir.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place and needs a terminating zero, hence the writable copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
      FuzzFault("cannot make a working directory");
    work_dir = buffer.data();
    std::atexit(RemoveWorkDir);
  }
  std::error_code ignored;
  if (!DosChangeDirectory(work_dir))
    FuzzFault("cannot enter the working directory");
  for (const auto& entry : std::filesystem::directory_iterator(work_dir))
    std::filesystem::remove_all(entry.path(), ignored);
}

HeadlessHost& FuzzHost() {
  static HeadlessHost* host = new HeadlessHost;
  return *host;
}

int RunSystem(const std::function<void()>& step) {
  HeadlessHost& host = FuzzHost();
  host.ClearOutput();
  return RunHeadless(host, [&] {
    step();
    return kReturned;
  });
}

void ResetSystemState() {
  ResetViewerState();
  ResetVLState();
  ResetDrawingState();
  ResetPcxHeader();
  ResetDosWriteSteps();
}

void WriteFuzzFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out)
    FuzzFault("cannot write " + name);
}

std::string ReadFuzzFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void FuzzFault(const std::string& what) {
  std::fprintf(stderr, "fuzz target found a fault: %s\n", what.c_str());
  std::fflush(stderr);
  // abort skips the exit handlers, so the directory and its files stay behind after a fault.
  std::abort();
}

std::uint8_t FuzzBytes::Byte() {
  return position_ < size_ ? data_[position_++] : 0;
}

std::uint16_t FuzzBytes::U16() {
  // Read in its own statement because the operands of | have no fixed order; 0x34 then 0x12 gives
  // 0x1234.
  const std::uint8_t low = Byte();
  return static_cast<std::uint16_t>(low | (Byte() << 8));
}

std::string FuzzBytes::Take(std::size_t n) {
  // With 3 bytes left, Take(10) returns those 3.
  const std::size_t count = n < left() ? n : left();
  std::string bytes(reinterpret_cast<const char*>(data_ + position_), count);
  position_ += count;
  return bytes;
}

std::string FuzzBytes::Rest() {
  return Take(left());
}
