#include "ShippedFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>

// Windows has "MS Sans Serif" and "Arial"; a system without them (Wine among
// them) takes the Liberation fonts that the program brings in fonts/ beside it,
// as Debian does.
void loadShippedFonts()
{
    const QDir fonts(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    for (const QString &name : fonts.entryList({ QStringLiteral("*.ttf") }, QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(name));
}
