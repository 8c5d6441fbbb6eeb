#pragma once

#include <QtGlobal>

// The memory the process holds in use, in bytes, or -1 if the system does not
// tell.
qint64 residentBytes();
