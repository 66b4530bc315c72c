// A fresh temporary directory that is the current directory while it lives.
#pragma once

#include <string>

class TempDir {
 public:
  TempDir();   // creates it and makes it the current directory
  ~TempDir();  // goes back to the previous directory and removes it
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Path of a file inside, for the host's own calls.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  std::string previous_;
};

// Whole-file helpers for fixtures and checks.
void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);  // "" when missing
bool FileExists(const std::string& path);
