#pragma once

#include <QString>

// Opens a picture for reading, but only if it is a regular file: a folder, a
// pipe or a device is refused before anything is read, and so is a name that
// leads to one. Returns a descriptor of the C runtime, which QFile takes over;
// a failure is a PictureError with the system's reason. What differs from one
// system to the other stands in RegularFile_unix.cpp and RegularFile_win.cpp.
int openRegularFile(const QString &path);
