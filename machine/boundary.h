// The machine's controls are for hosts, tools and tests. The system's folders
// are compiled with VANTREL_SYSTEM_CODE defined and call the services
// of platform/ only; reaching for the machine from there stops the build.
#pragma once

#ifdef VANTREL_SYSTEM_CODE
#error "the system calls the services of platform/, never the machine's controls"
#endif
