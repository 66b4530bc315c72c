// The seed corpus of each fuzz target, made in code: small, well-formed files
// of every kind the target reads, and a few damaged ones.
#pragma once

#include <string>
#include <vector>

// The seeds of the target called name (kFuzzTargets), none for another name.
std::vector<std::string> FuzzSeeds(const std::string& name);
