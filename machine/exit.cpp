#include "platform/exit.h"

#include <cstdlib>

#include "machine/host.h"

void ExitProgram(int status) {
  CurrentHost().Exit(status);
  std::abort();  // a host's Exit never returns
}
