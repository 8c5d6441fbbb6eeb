#include "ProcessMemory.h"

#include <windows.h>
#include <psapi.h>

qint64 bytesInUse()
{
    // What the heap keeps free would count as in use otherwise. The working
    // set is what Linux calls resident; Wine does not count private bytes.
    HeapCompact(GetProcessHeap(), 0);
    PROCESS_MEMORY_COUNTERS counters {};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return qint64(counters.WorkingSetSize);
}
