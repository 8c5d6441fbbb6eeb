#include "FileTraps.h"

#include <QDir>

#include <windows.h>

using namespace Qt::StringLiterals;

QList<FileTrap> fileTraps()
{
    // No named pipe lives in a folder on Windows; a link to nothing does.
    return {
        { u"directory"_s, u"Ordner"_s },
        { u"dangling link"_s, u"nicht vorhanden"_s },
    };
}

bool makeFileTrap(const QString &path, const QString &trap)
{
    if (trap == u"directory")
        return QDir().mkpath(path);
    if (trap == u"dangling link") {
        const QString native = QDir::toNativeSeparators(path);
        return CreateSymbolicLinkW(reinterpret_cast<const wchar_t *>(native.utf16()), L"nirgendwo.bmp",
                   SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)
            != 0;
    }
    return false;
}
