/*
 * Builds the file names of the times-table pictures and the German texts that go with them. The
 * name functions feed both the list from alleBilder and the keys of the lookup table in
 * beschreibung, so a changed name reaches both. Apart from that table, nothing is kept between
 * calls.
 */
#include "Bildkatalog.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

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
    // Pads to two digits, so 5 gives bilder_richtige_05.bmp and 25 gives bilder_richtige_25.bmp.
    return QStringLiteral("bilder_richtige_%1.bmp").arg(richtige, 2, 10, QLatin1Char('0'));
}

QStringList belohnungsBilder()
{
    QStringList namen;
    // These steps must match the cases in belohnungsWort and the reward loop in beschreibung; a
    // step without a case there gets a description with no word after the colon.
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

QString startGruss()
{
    return QStringLiteral("Hallo!");
}

QString startAnleitung()
{
    return QStringLiteral("Wähle eine Reihe\nund drücke Start.");
}

QString belohnungsWort(int richtige)
{
    switch (richtige) {
    case 5:
        return QStringLiteral("Super!");
    case 10:
        return QStringLiteral("Prima!");
    case 15:
        return QStringLiteral("Toll!");
    case 20:
        return QStringLiteral("Klasse!");
    case 25:
        return QStringLiteral("Geschafft!");
    }
    return {};
}

QString startBeschreibung()
{
    return startGruss() + u' ' + startAnleitung().replace(u'\n', u' ');
}

QString nullBeschreibung()
{
    return QStringLiteral("Eine leere Schale, keine Kugeln");
}

// The picture shows faktor rows of reihe counters each.
QString uebungsBeschreibung(int reihe, int faktor)
{
    // Factor 1 needs the singular: 1 and 7 counters give "1 Reihe mit je 7 Kugeln".
    const QString reihen = faktor == 1 ? QStringLiteral("Reihe") : QStringLiteral("Reihen");
    return QStringLiteral("%1 %2 mit je %3 Kugeln").arg(faktor).arg(reihen).arg(reihe);
}

QString belohnungsBeschreibung(int richtige)
{
    return QStringLiteral("%1 Richtige: %2").arg(richtige).arg(belohnungsWort(richtige));
}

QString beschreibung(const QString &datei)
{
    // Filled once, on the first call; later calls only look up. The keys are bare file names.
    static const QHash<QString, QString> beschreibungen = [] {
        QHash<QString, QString> alle { { startBild(), startBeschreibung() },
            { nullBild(), nullBeschreibung() } };
        for (int reihe = kleinsteReihe; reihe <= groessteReihe; ++reihe)
            for (int faktor = 1; faktor <= groessterFaktor; ++faktor)
                alle.insert(uebungsBild(reihe, faktor), uebungsBeschreibung(reihe, faktor));
        for (int richtige = 5; richtige <= 25; richtige += 5)
            alle.insert(belohnungsBild(richtige), belohnungsBeschreibung(richtige));
        return alle;
    }();
    // Cuts off any directory first, so a result of pfad finds its entry too. An unknown name
    // yields an empty string.
    return beschreibungen.value(QFileInfo(datei).fileName());
}

QString pfad(const QString &datei)
{
    const QChar sep = QDir::separator();
    return QStringLiteral(".") + sep + QStringLiteral("bilder") + sep + datei;
}

} // namespace Bildkatalog
