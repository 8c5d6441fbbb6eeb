#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSize>
#include <QString>

// Hand-made BMP files, whole and broken, byte by byte, so that every field
// of the header can be set to what a broken or hostile file would hold.
namespace BrokenBitmaps {

struct Header {
    qint32 width = 4;
    qint32 height = 4;
    quint16 bitsPerPixel = 24;
    quint32 compression = 0;
    quint32 paletteCount = 0;
    // The colours of the palette; empty for a grey ramp as long as paletteCount says.
    QList<QRgb> palette = {};
};

// A file with the given header, a palette for 8 bits or less, and the given
// pixel data; the declared file size matches the bytes.
QByteArray bitmap(const Header &header, const QByteArray &pixels);

// A small, valid 24-bit picture.
QByteArray wholeBitmap(int width = 4, int height = 4);

// A small, valid 8-bit run-length encoded picture.
QByteArray wholeRle8();

// Sets the declared file size to the real one, as a careful forger would.
QByteArray withMatchingSize(QByteArray bytes);

struct Case {
    const char *name;
    QByteArray bytes;
};

// Every broken file we know of; each must be refused.
QList<Case> cases();

struct SoundCase {
    const char *name;
    QByteArray bytes;
    QSize size;
    // The colour of every pixel, row by row from the top.
    QList<QRgb> pixels;
};

// Sound files that leave pixels or colours to the reader: run-length data that
// ends before every pixel is set, and pixel values past the palette. Each must
// load and show exactly these colours.
QList<SoundCase> soundCases();

} // namespace BrokenBitmaps
