// The wording of the modern libraries' error messages, in one place: a
// message set and false answered, and the shape of a message about a file.
#pragma once

#include <string>

namespace base {

// Sets *error (when there is one) from a printf format, or to message, and
// answers false.
__attribute__((format(printf, 2, 3))) bool Fail(std::string* error, const char* format, ...);
bool Fail(std::string* error, const std::string& message);

// "'path' " followed by what, for a message about a file.
std::string AboutFile(const std::string& path, const std::string& what);

// "cannot WHAT 'path': " and the system's words for error_number.
std::string FileProblem(const std::string& path, const char* what, int error_number);

}  // namespace base
