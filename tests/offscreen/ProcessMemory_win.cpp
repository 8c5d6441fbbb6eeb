#include "ProcessMemory.h"

#include <windows.h>

#include <vector>

qint64 bytesInUse()
{
    // The blocks that the process's heaps hand out, added up: what the
    // program and its libraries hold. The working set would also count the
    // pages of code and files that Wine happens to have touched, which vary
    // with the machine's load from one reading to the next.
    std::vector<HANDLE> heaps(64);
    DWORD count = GetProcessHeaps(DWORD(heaps.size()), heaps.data());
    if (count > heaps.size()) {
        heaps.resize(count);
        count = GetProcessHeaps(count, heaps.data());
    }
    if (count == 0)
        return -1;
    qint64 busy = 0;
    for (DWORD i = 0; i < count && i < heaps.size(); ++i) {
        if (!HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY entry {};
        while (HeapWalk(heaps[i], &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                busy += entry.cbData;
        }
        HeapUnlock(heaps[i]);
    }
    return busy > 0 ? busy : -1;
}
