/*
 * Lists the traps a Unix file system offers and makes one by its name; the names in both functions
 * must match.
 */
#include "FileTraps.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

QList<FileTrap> fileTraps()
{
    return {
        { u"directory"_s, u"Ordner"_s },
        { u"named pipe"_s, u"keine gewöhnliche Datei"_s },
        { u"dangling link"_s, u"nicht vorhanden"_s },
    };
}

bool makeFileTrap(const QString &path, const QString &trap)
{
    const QByteArray native = QFile::encodeName(path);
    if (trap == u"directory")
        return QDir().mkpath(path);
    // mkfifo and symlink fail if path exists, so a picture there must be removed first.
    if (trap == u"named pipe")
        return ::mkfifo(native.constData(), 0600) == 0;
    if (trap == u"dangling link")
        return ::symlink("nirgendwo.bmp", native.constData()) == 0;
    return false;
}
