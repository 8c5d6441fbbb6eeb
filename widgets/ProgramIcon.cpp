#include "ProgramIcon.h"

#include <QDirIterator>

QIcon programIcon()
{
    QIcon icon;
    // Each size lies in its own hicolor folder; the icon takes its size from
    // the file.
    QDirIterator files(QStringLiteral(":/icon"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        icon.addFile(files.next());
    return icon;
}
