/*
 * Keeps one pointer to the installed host, replaced by each InstallHost call.
 */
#include "machine/host.h"

#include <cassert>

namespace {
Host* installed_host = nullptr;
}

void InstallHost(Host* host) {
  installed_host = host;
}

Host& CurrentHost() {
  assert(installed_host != nullptr && "no host installed");
  return *installed_host;
}
