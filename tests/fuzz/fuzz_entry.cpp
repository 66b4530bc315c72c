// libFuzzer's entry for one target; VANTREL_FUZZ_BODY names its body.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return VANTREL_FUZZ_BODY(data, size);
}
