#pragma once

#include <QString>
#include <QStringList>

// The file system's traps that a test puts under a picture's name, each with a
// word the program's error message must hold. Which there are depends on the
// system: a named pipe is a file on Linux and nothing of the kind on Windows.
struct FileTrap {
    QString name;
    QString reason;
};

QList<FileTrap> fileTraps();

// Makes the trap of that name at path; false if the system cannot.
bool makeFileTrap(const QString &path, const QString &trap);

