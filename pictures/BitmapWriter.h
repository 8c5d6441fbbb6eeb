#pragma once

#include <QByteArray>
#include <QImage>

// Writes opaque pictures as small BMP files that every BMP reader takes:
// 4 or 8 bits a pixel, run-length coded where that is smaller. All the
// arithmetic is on integers, so every machine writes the same bytes.
namespace BitmapWriter {

enum class Form { Rle4, Indexed4, Rle8, Indexed8 };

// The picture with a palette of at most 256 colours: its own colours where it
// has no more, otherwise colours chosen for it, each pixel taking the nearest.
// The colour table holds only colours that some pixel takes.
QImage withPalette(const QImage &picture);

// An 8-bit indexed picture as a BMP file of the given form. The 4-bit forms
// need a colour table of at most 16 colours.
QByteArray encode(const QImage &indexed, Form form);

// The smallest of the forms its palette allows.
QByteArray write(const QImage &picture);

} // namespace BitmapWriter
