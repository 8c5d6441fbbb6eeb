#pragma once

#include <QtGlobal>

// The memory the process holds in use, in bytes, or -1 if the system does not
// tell: on Linux its resident pages, or under an emulator what its allocator
// holds; on Windows what its heaps hand out.
qint64 bytesInUse();
