/*
 * Puts together error messages and stores them through an optional pointer, the printf form
 * passing its text on to the string form.
 */
#include "base/error_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace base {

bool Fail(std::string* error, const char* format, ...) {
  char text[400];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The std::string picks the other overload; bare text would match this one again and recurse
  // without end.
  return Fail(error, std::string(text));
}

bool Fail(std::string* error, const std::string& message) {
  if (error != nullptr)
    *error = message;
  return false;
}

std::string AboutFile(const std::string& path, const std::string& what) {
  return "'" + path + "' " + what;
}

std::string FileProblem(const std::string& path, const char* what, int error_number) {
  return "cannot " + std::string(what) + " '" + path + "': " + std::strerror(error_number);
}

}  // namespace base
