// Inside the file system only: counts one write-side step (machine/dosfs.h)
// and answers whether it may be carried out.
#pragma once

#include "machine/dosfs.h"

bool DosStepMayGoOn(DosWriteStep step);
