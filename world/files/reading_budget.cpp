/*
 * Tests a charge against what is left and words the refusal.
 */
#include "world/files/reading_budget.h"

namespace world {

std::string PastTheReadingBudget() {
  return "would take the reading past the " + std::to_string(kReadingBudgetBytes >> 20) +
         " MiB that reading a world may take";
}

bool ReadingBudget::Fits(std::uint64_t bytes, bool take, std::string* why) {
  // Comparing before subtracting keeps the unsigned left from wrapping below zero.
  if (bytes > left) {
    if (why != nullptr)
      *why = PastTheReadingBudget();
    return false;
  }
  if (take)
    left -= bytes;
  return true;
}

}  // namespace world
