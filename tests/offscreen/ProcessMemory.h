#pragma once

#include <QtGlobal>

// The memory the process holds in use, in bytes, or -1 if the system does not
// tell: its resident pages, or under an emulator what its allocator holds.
qint64 bytesInUse();
