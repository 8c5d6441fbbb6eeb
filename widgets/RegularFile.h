#pragma once

#include <QString>

#include <span>

// Opens a picture for reading, but only if it is a regular file: a folder, a
// pipe or a device is refused before anything is read, and so is a name that
// leads to one. Returns a descriptor of the C runtime, which QFile takes over;
// a failure is a PictureError with the system's reason. What differs from one
// system to the other stands in RegularFile_unix.cpp and RegularFile_win.cpp.
int openRegularFile(const QString &path);

// What a twin found wrong with a file, so that both give the same reason.
enum class FileFault {
    Missing,
    NoAccess,
    Locked,
    NotAFolderOnThePath,
    TooManyLinks,
    Folder,
    NotRegular,
};

// The reason a user is told for fault, in the program's language.
QString fileReason(FileFault fault);

// An error code of the system's that means a FileFault.
struct KnownError {
    long code;
    FileFault fault;
};

// The reason for the system's error code, if known has it; otherwise an
// empty string, and the system's own words are the reason.
QString knownReason(long error, std::span<const KnownError> known);

// The reason for a system error that the system itself has no words for.
QString unnamedSystemError(unsigned long code);
