#pragma once

#include <QIcon>

// The program's own icon, in every size the picture generator draws, from the
// copy compiled into the program; null where the build has none.
QIcon programIcon();
