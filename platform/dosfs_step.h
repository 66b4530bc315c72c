// Inside the file system only: counts one write-side step (dosfs_faults.h) and
// answers whether it may be carried out.
#pragma once

#include "platform/dosfs_faults.h"

bool DosStepMayGoOn(DosWriteStep step);
