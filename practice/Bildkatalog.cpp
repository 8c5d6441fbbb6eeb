#include "Bildkatalog.h"

#include <QDir>

namespace Bildkatalog {

QString startBild()
{
    return QStringLiteral("bild_start_1x1.bmp");
}

QString nullBild()
{
    return QStringLiteral("00_re.bmp");
}

QString uebungsBild(int reihe, int faktor)
{
    return QStringLiteral("1x1_%1_%2.bmp").arg(reihe).arg(faktor);
}

QString belohnungsBild(int richtige)
{
    return QStringLiteral("bilder_richtige_%1.bmp").arg(richtige, 2, 10, QLatin1Char('0'));
}

QStringList belohnungsBilder()
{
    QStringList namen;
    for (int richtige = 5; richtige <= 25; richtige += 5)
        namen << belohnungsBild(richtige);
    return namen;
}

QStringList alleBilder()
{
    QStringList namen { startBild() };
    for (int reihe = kleinsteReihe; reihe <= groessteReihe; ++reihe)
        for (int faktor = 1; faktor <= groessterFaktor; ++faktor)
            namen << uebungsBild(reihe, faktor);
    namen << nullBild() << belohnungsBilder();
    return namen;
}

QString pfad(const QString &datei)
{
    const QChar sep = QDir::separator();
    return QStringLiteral(".") + sep + QStringLiteral("bilder") + sep + datei;
}

} // namespace Bildkatalog
