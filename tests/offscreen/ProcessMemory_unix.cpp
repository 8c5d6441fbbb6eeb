#include "ProcessMemory.h"

#include <QFile>
#include <QList>

#include <malloc.h>
#include <unistd.h>

qint64 bytesInUse()
{
    // Under user-mode qemu the process is qemu, and its resident pages are
    // also qemu's own: its translated code and its heap, which grow by more
    // than the program's whole limit over a long run while the program's own
    // allocations stay as they were. There only the program's allocator can
    // tell what the program holds.
    if (qEnvironmentVariableIsSet("QUORBEL_TEST_EMULATED")) {
        const struct mallinfo2 info = mallinfo2();
        return qint64(info.uordblks + info.hblkhd);
    }
    // What the allocator keeps free would count as in use otherwise.
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}
