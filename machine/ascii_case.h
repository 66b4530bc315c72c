// Letter case as MS-DOS names know it: A to Z and a to z only.
#pragma once

#include <string>

inline std::string AsciiLowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}
