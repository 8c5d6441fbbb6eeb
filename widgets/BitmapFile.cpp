#include "BitmapFile.h"

#include "RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>

PictureError::PictureError(const QString &path, const QString &reason)
    : std::runtime_error(
        QStringLiteral("Das Bild „%1“ konnte nicht geladen werden: %2.").arg(path, reason).toStdString())
{
}

QString PictureError::message() const
{
    return QString::fromUtf8(what());
}

namespace BitmapFile {
namespace {

    quint16 u16(const QByteArray &b, qint64 at)
    {
        return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
    }

    quint32 u32(const QByteArray &b, qint64 at)
    {
        return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
    }

    qint32 s32(const QByteArray &b, qint64 at)
    {
        return qint32(u32(b, at));
    }

    constexpr qint64 fileHeaderBytes = 14;
    constexpr quint32 coreHeaderBytes = 12;
    constexpr quint32 infoHeaderBytes = 40;

    enum Compression : quint32 { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3 };

    // Qt's reader clips runs that pass the edge of the picture, fills what a
    // short or endless stream leaves out with whatever is in memory, and leaves
    // the pixels of a stream that ends early undefined. So we decode run-length
    // pictures ourselves: a stream that does not draw inside the picture and
    // end is refused, and pixels it leaves out take index 0. `pixels` is the
    // top row of an 8-bit picture `stride` bytes a row, filled with 0.
    // Returns the reason, or an empty string for a sound stream.
    QString walkRunLength(const QByteArray &bytes, qint64 at, qint64 width, qint64 height, bool fourBit,
        uchar *pixels, qsizetype stride)
    {
        const qint64 end = bytes.size();
        const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
        // Some writers encode every row out to its padded length, as the rows of
        // an uncompressed file are stored; what lies past the picture is dropped.
        const qint64 paddedWidth = (width * (fourBit ? 4 : 8) + 31) / 32 * 32 / (fourBit ? 4 : 8);
        qint64 x = 0;
        qint64 y = 0;
        // Rows run from the bottom up.
        const auto row = [&] { return pixels + (height - 1 - y) * stride; };
        while (at + 2 <= end) {
            const int count = data[at];
            const int code = data[at + 1];
            at += 2;
            if (count > 0) {
                if (y >= height || x + count > paddedWidth)
                    return QStringLiteral("die lauflängenkodierten Daten reichen über das Bild hinaus");
                uchar *line = row();
                const qint64 drawn = std::min<qint64>(count, width - x);
                if (!fourBit)
                    std::fill(line + x, line + x + std::max<qint64>(drawn, 0), uchar(code));
                else
                    for (qint64 i = 0; i < drawn; ++i)
                        line[x + i] = uchar(i % 2 ? code & 0x0f : code >> 4);
                x += count;
                continue;
            }
            switch (code) {
            case 0: // end of line
                x = 0;
                ++y;
                break;
            case 1: // end of picture
                return {};
            case 2: // move right and up
                if (at + 2 > end)
                    return QStringLiteral("die lauflängenkodierten Daten brechen ab");
                x += data[at];
                y += data[at + 1];
                at += 2;
                if (x > width || y >= height)
                    return QStringLiteral("die lauflängenkodierten Daten reichen über das Bild hinaus");
                break;
            default: { // a group of literal pixels, padded to a whole word
                if (y >= height || x + code > paddedWidth)
                    return QStringLiteral("die lauflängenkodierten Daten reichen über das Bild hinaus");
                const qint64 dataBytes = fourBit ? (code + 1) / 2 : code;
                if (at + (dataBytes + 1) / 2 * 2 > end)
                    return QStringLiteral("die lauflängenkodierten Daten brechen ab");
                uchar *line = row();
                const qint64 drawn = std::min<qint64>(code, width - x);
                for (qint64 i = 0; i < drawn; ++i) {
                    const int value = data[at + (fourBit ? i / 2 : i)];
                    line[x + i] = uchar(fourBit ? (i % 2 ? value & 0x0f : value >> 4) : value);
                }
                at += (dataBytes + 1) / 2 * 2;
                x += code;
            }
            }
        }
        return QStringLiteral("die lauflängenkodierten Daten brechen ab");
    }

    // Qt draws an index past the colour table from whatever lies behind it, so
    // the table is lengthened with black up to the largest index the picture holds.
    void giveEveryIndexAColour(QImage &image)
    {
        if (image.colorCount() >= 1 << std::min(image.depth(), 8))
            return;
        int largest = -1;
        if (image.format() == QImage::Format_Indexed8) {
            for (int y = 0; y < image.height(); ++y) {
                const uchar *line = image.constScanLine(y);
                largest = std::max(largest, int(*std::max_element(line, line + image.width())));
            }
        } else if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) {
            for (int y = 0; y < image.height() && largest < 1; ++y)
                for (int x = 0; x < image.width() && largest < 1; ++x)
                    largest = std::max(largest, image.pixelIndex(x, y));
        }
        if (largest < image.colorCount())
            return;
        QList<QRgb> colours = image.colorTable();
        colours.resize(largest + 1, qRgb(0, 0, 0));
        image.setColorTable(colours);
    }

    // What the header says of the picture, once it has been found sound.
    struct Layout {
        qint64 width = 0;
        qint64 height = 0;
        quint32 compression = Rgb;
        qint64 offBits = 0;
        // Where the colour table begins, and how many colours it has.
        qint64 paletteAt = 0;
        qint64 paletteEntries = 0;
        qint32 dotsPerMetreX = 0;
        qint32 dotsPerMetreY = 0;
        // Where the rows of an uncompressed picture end.
        qint64 pixelEnd = 0;
        bool runLength() const { return compression == Rle8 || compression == Rle4; }
    };

    // Checks the header of a file of `length` bytes that begins with `head`,
    // which holds at least its headers; the pixel data need not be in `head`.
    Layout checkHeader(const QByteArray &head, qint64 length, const QString &path)
    {
        Layout layout;
        if (length == 0)
            throw PictureError(path, QStringLiteral("die Datei ist leer"));
        if (head.size() < fileHeaderBytes + 4 || head[0] != 'B' || head[1] != 'M')
            throw PictureError(path, QStringLiteral("die Datei ist kein BMP-Bild"));

        // The file-size field is not trusted either way: paint programs write 0 or
        // leave bytes after the pixels. Whether the pixel data is whole is judged
        // from the structure below, since Qt's reader fills what is missing with
        // whatever is in memory.
        const quint32 offBits = u32(head, 10);
        const quint32 headerBytes = u32(head, 14);
        if ((headerBytes != coreHeaderBytes && headerBytes < infoHeaderBytes)
            || fileHeaderBytes + qint64(headerBytes) > head.size())
            throw PictureError(path, QStringLiteral("der BMP-Kopf ist ungültig"));

        qint64 width = 0;
        qint64 height = 0;
        quint16 bitsPerPixel = 0;
        quint32 compression = Rgb;
        quint32 paletteCount = 0;
        qint64 paletteEntryBytes = 4;
        if (headerBytes == coreHeaderBytes) {
            width = u16(head, 18);
            height = u16(head, 20);
            bitsPerPixel = u16(head, 24);
            paletteEntryBytes = 3;
        } else {
            width = s32(head, 18);
            height = s32(head, 22);
            bitsPerPixel = u16(head, 28);
            compression = u32(head, 30);
            paletteCount = u32(head, 46);
        }
        const bool topDown = height < 0;
        height = std::llabs(height);

        if (width <= 0 || height <= 0)
            throw PictureError(path, QStringLiteral("ungültige Bildgröße %1 × %2").arg(width).arg(height));
        if (width > maxSide || height > maxSide || width * height > maxPixels)
            throw PictureError(
                path, QStringLiteral("das Bild ist zu groß (%1 × %2 Punkte)").arg(width).arg(height));

        switch (bitsPerPixel) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            throw PictureError(
                path, QStringLiteral("nicht unterstützte Farbtiefe (%1 Bit)").arg(bitsPerPixel));
        }

        if (bitsPerPixel <= 8) {
            if (paletteCount > (1u << bitsPerPixel))
                throw PictureError(
                    path, QStringLiteral("die Farbtabelle ist ungültig (%1 Farben)").arg(paletteCount));
            const qint64 entries = paletteCount ? paletteCount : (1u << bitsPerPixel);
            if (fileHeaderBytes + headerBytes + entries * paletteEntryBytes > qint64(offBits))
                throw PictureError(path, QStringLiteral("die Farbtabelle ist unvollständig"));
        }
        if (qint64(offBits) < fileHeaderBytes + headerBytes || qint64(offBits) > length)
            throw PictureError(path, QStringLiteral("die Bilddaten fehlen"));

        switch (compression) {
        case Rgb:
        case BitFields: {
            if (compression == BitFields && bitsPerPixel != 16 && bitsPerPixel != 32)
                throw PictureError(
                    path, QStringLiteral("die Kompression passt nicht zu dieser Art von Bild"));
            // Qt reads the pixels from just past the masks, wherever the offset points.
            if (compression == BitFields && headerBytes == infoHeaderBytes
                && qint64(offBits) < fileHeaderBytes + infoHeaderBytes + 12)
                throw PictureError(path, QStringLiteral("die Farbmasken fehlen"));
            const qint64 rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
            layout.pixelEnd = offBits + rowBytes * height;
            if (layout.pixelEnd > length)
                throw PictureError(path, QStringLiteral("die Bilddaten sind unvollständig"));
            break;
        }
        case Rle8:
        case Rle4:
            if (topDown || bitsPerPixel != (compression == Rle8 ? 8 : 4))
                throw PictureError(
                    path, QStringLiteral("die Kompression passt nicht zu dieser Art von Bild"));
            break;
        default:
            throw PictureError(path, QStringLiteral("nicht unterstützte Kompression (%1)").arg(compression));
        }

        layout.width = width;
        layout.height = height;
        layout.compression = compression;
        layout.offBits = offBits;
        if (bitsPerPixel <= 8) {
            layout.paletteAt = fileHeaderBytes + headerBytes;
            layout.paletteEntries = paletteCount ? paletteCount : (1u << bitsPerPixel);
        }
        if (headerBytes != coreHeaderBytes) {
            layout.dotsPerMetreX = s32(head, 38);
            layout.dotsPerMetreY = s32(head, 42);
        }
        return layout;
    }

    QImage decodeWithQt(QIODevice *device, const Layout &layout, const QString &path)
    {
        QImageReader reader(device, "bmp");
        reader.setAutoTransform(false);
        QImage image = reader.read();
        if (image.isNull())
            throw PictureError(
                path, QStringLiteral("die Bilddaten lassen sich nicht lesen (%1)").arg(reader.errorString()));
        if (image.width() != layout.width || image.height() != layout.height)
            throw PictureError(path, QStringLiteral("die Bilddaten passen nicht zum Kopf"));
        return image;
    }

    // An 8-bit picture with the file's colour table, as Qt's reader makes of
    // the same file where its stream is sound.
    QImage decodeRunLength(const QByteArray &bytes, const Layout &layout, const QString &path)
    {
        QImage image(int(layout.width), int(layout.height), QImage::Format_Indexed8);
        if (image.isNull())
            throw PictureError(path, QStringLiteral("für das Bild ist nicht genug Speicher frei"));
        image.fill(0u);
        if (const QString fault = walkRunLength(bytes, layout.offBits, layout.width, layout.height,
                layout.compression == Rle4, image.bits(), image.bytesPerLine());
            !fault.isEmpty())
            throw PictureError(path, fault);
        QList<QRgb> colours(layout.paletteEntries);
        for (qint64 i = 0; i < layout.paletteEntries; ++i) {
            const qint64 at = layout.paletteAt + 4 * i;
            colours[i] = qRgb(quint8(bytes[at + 2]), quint8(bytes[at + 1]), quint8(bytes[at]));
        }
        image.setColorTable(colours);
        if (layout.dotsPerMetreX > 0)
            image.setDotsPerMeterX(layout.dotsPerMetreX);
        if (layout.dotsPerMetreY > 0)
            image.setDotsPerMeterY(layout.dotsPerMetreY);
        return image;
    }

    // Reads from the file's position until `limit` bytes or the end of the
    // file, whichever comes first.
    QByteArray readUpTo(QFile &file, qint64 limit, const QString &path)
    {
        QByteArray bytes = file.read(limit);
        if (file.error() != QFileDevice::NoError)
            throw PictureError(path, file.errorString());
        return bytes;
    }

    // Reads from the file's position to its end, which may have grown since
    // it was measured.
    QByteArray readToEnd(QFile &file, qint64 expected, const QString &path)
    {
        QByteArray bytes;
        for (qint64 ask = expected + 1;; ask = bytes.size()) {
            const QByteArray more = readUpTo(file, ask, path);
            bytes += more;
            if (more.size() < ask)
                return bytes;
            if (bytes.size() > maxFileBytes)
                throw PictureError(path, QStringLiteral("die Datei ist zu groß"));
        }
    }

    // Headers and palettes of every sound file fit in this; a larger file's pixel
    // rows are decoded from the file itself rather than from a copy in memory.
    constexpr qint64 headBytes = 4096;

} // namespace

QImage read(const QString &path)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) != 0)
        throw PictureError(path, QStringLiteral("der Name endet nicht auf .bmp"));

    QFile file;
    if (!file.open(openRegularFile(path), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw PictureError(path, file.errorString());
    const qint64 length = file.size();
    if (length > maxFileBytes)
        throw PictureError(path, QStringLiteral("die Datei ist zu groß"));
    if (length <= headBytes)
        return decode(readToEnd(file, length, path), path);

    const QByteArray head = readUpTo(file, headBytes, path);
    if (head.size() < headBytes) // cut since it was measured: judge what is left
        return decode(head, path);
    const Layout layout = checkHeader(head, length, path);
    if (layout.runLength())
        return decode(head + readToEnd(file, length - head.size(), path), path);

    // Qt reads the rows in turn and stops at a short read, leaving the rest of
    // the picture undefined; so a file cut while it is read must show in how
    // far Qt got.
    if (!file.seek(0))
        throw PictureError(path, file.errorString());
    QImage image = decodeWithQt(&file, layout, path);
    if (file.pos() < layout.pixelEnd)
        throw PictureError(path, QStringLiteral("die Datei wurde beim Lesen gekürzt"));
    giveEveryIndexAColour(image);
    return image;
}

QImage decode(const QByteArray &bytes, const QString &path)
{
    const Layout layout = checkHeader(bytes, bytes.size(), path);
    QImage image;
    if (layout.runLength()) {
        image = decodeRunLength(bytes, layout, path);
    } else {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        image = decodeWithQt(&buffer, layout, path);
    }
    giveEveryIndexAColour(image);
    return image;
}

} // namespace BitmapFile
