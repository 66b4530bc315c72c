#include "platform/exit.h"

#include <cstdlib>

#include "platform/host.h"

void ExitProgram(int status) {
  CurrentHost().Exit(status);
  std::abort();  // a host's Exit never returns
}
