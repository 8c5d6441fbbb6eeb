/*
 * Holds the German text for each kind of file fault and finds the kind for a system error code in
 * the table the caller passes.
 */
#include "RegularFile.h"

QString fileReason(FileFault fault)
{
    switch (fault) {
    case FileFault::Missing:
        return QStringLiteral("die Datei ist nicht vorhanden");
    case FileFault::NoAccess:
        return QStringLiteral("kein Zugriff auf die Datei");
    case FileFault::Locked:
        return QStringLiteral("ein anderes Programm hält die Datei gesperrt");
    case FileFault::NotAFolderOnThePath:
        return QStringLiteral("ein Teil des Pfades ist kein Ordner");
    case FileFault::TooManyLinks:
        return QStringLiteral("zu viele symbolische Verknüpfungen");
    case FileFault::Folder:
        return QStringLiteral("das ist ein Ordner, keine Datei");
    case FileFault::NotRegular:
        return QStringLiteral("das ist keine gewöhnliche Datei (etwa eine Pipe oder ein Gerät)");
    }
    // Reached only by a value outside the enumerators. Without a default case, a compiler can warn
    // when a new enumerator has no text.
    return {};
}

QString knownReason(long error, std::span<const KnownError> known)
{
    for (const KnownError &entry : known) {
        if (entry.code == error)
            return fileReason(entry.fault);
    }
    // Empty tells the caller to find its own wording.
    return {};
}

QString unnamedSystemError(unsigned long code)
{
    return QStringLiteral("Fehler %1 des Systems").arg(code);
}
