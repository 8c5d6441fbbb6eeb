#pragma once

#include <QString>
#include <QStringList>

// The names of the picture set and what each picture shows. Each is written
// here once; the program and the picture generator both take them from this file.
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

// The words drawn on the pictures.
QString startGruss();
// With the line break where the picture breaks it.
QString startAnleitung();
QString belohnungsWort(int richtige);

// What a picture shows, in words, for those who cannot see it.
QString startBeschreibung();
QString nullBeschreibung();
QString uebungsBeschreibung(int reihe, int faktor);
QString belohnungsBeschreibung(int richtige);
// The same by file name (a bare name or a path ending in it); empty for a
// file that is not in the set.
QString beschreibung(const QString &datei);

// The path of a picture relative to the working directory: ./bilder/name.
QString pfad(const QString &datei);

} // namespace Bildkatalog
