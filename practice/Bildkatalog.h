#pragma once

#include <QString>
#include <QStringList>

// The names of the picture set. Each name is written here once; the program
// and the picture generator both take them from this file.
namespace Bildkatalog {

inline constexpr int kleinsteReihe = 2;
inline constexpr int groessteReihe = 10;
inline constexpr int groessterFaktor = 10;

QString startBild();
QString nullBild();
QString uebungsBild(int reihe, int faktor);
// richtige is one of 5, 10, 15, 20, 25.
QString belohnungsBild(int richtige);
QStringList belohnungsBilder();

// Every file of the set: start, 90 exercises, factor 0, five rewards.
QStringList alleBilder();

// The path of a picture relative to the working directory: ./bilder/name.
QString pfad(const QString &datei);

} // namespace Bildkatalog
