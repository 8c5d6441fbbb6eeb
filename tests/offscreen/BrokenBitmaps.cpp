/*
 * Builds BMP files in memory: broken ones for a loader to refuse and sound ones with the colours
 * it must show. bitmap() is the base and writes the header fields unchecked, so a contradictory
 * header goes into the file as it stands. The two lists call it directly or through wholeBitmap(),
 * and cases() also cuts or patches finished files at fixed byte offsets.
 */
#include "BrokenBitmaps.h"

#include <QtEndian>

namespace BrokenBitmaps {
namespace {

    // BMP numbers are little-endian, so the low byte goes first: 0x1234 becomes 34 12.
    void put16(QByteArray &b, quint16 v)
    {
        b.append(char(v & 0xff)).append(char(v >> 8));
    }

    void put32(QByteArray &b, quint32 v)
    {
        put16(b, quint16(v & 0xffff));
        put16(b, quint16(v >> 16));
    }

    // Pixels are stored blue, green, red, and zeros fill each row to a multiple of four bytes: 5
    // pixels need 15 bytes, and (120 + 31) / 32 * 4 gives 16. Blue follows x and green follows y;
    // both wrap at a byte, 40 * 7 becoming 24.
    QByteArray rowPadded24(int width, int height)
    {
        const int rowBytes = (width * 24 + 31) / 32 * 4;
        QByteArray pixels;
        for (int y = 0; y < height; ++y) {
            QByteArray row(rowBytes, '\0');
            for (int x = 0; x < width; ++x) {
                row[3 * x] = char(40 * x);
                row[3 * x + 1] = char(40 * y);
                row[3 * x + 2] = char(200);
            }
            pixels += row;
        }
        return pixels;
    }

} // namespace

QByteArray bitmap(const Header &header, const QByteArray &pixels)
{
    // Above 8 bits there is no palette. Otherwise the given colours decide, then a paletteCount
    // from 1 to 256, then the depth. A count of 0xffffffff at 8 bits stays in the header while
    // only 1 << 8 = 256 entries are written.
    const int paletteEntries = header.bitsPerPixel > 8      ? 0
        : !header.palette.isEmpty()                         ? int(header.palette.size())
        : header.paletteCount && header.paletteCount <= 256 ? int(header.paletteCount)
                                                            : 1 << header.bitsPerPixel;
    QByteArray info;
    put32(info, 40);
    put32(info, quint32(header.width));
    put32(info, quint32(header.height));
    put16(info, 1);
    put16(info, header.bitsPerPixel);
    put32(info, header.compression);
    put32(info, quint32(pixels.size()));
    put32(info, 2835);
    put32(info, 2835);
    put32(info, header.paletteCount);
    put32(info, 0);
    // An entry is blue, green, red and a zero byte, which is what put32 makes of 0x00RRGGBB; the
    // mask clears the alpha that qRgb sets.
    for (int i = 0; i < paletteEntries; ++i)
        put32(info, header.palette.isEmpty() ? quint32(0x010101 * (i & 0xff)) : header.palette[i] & 0xffffff);

    QByteArray file("BM");
    // info must already hold the palette here, since the pixels follow it. An 8 x 8 picture in 24
    // bits gets offset 54 and file size 54 + 192 = 246.
    const quint32 offset = 14 + quint32(info.size());
    put32(file, offset + quint32(pixels.size()));
    put32(file, 0);
    put32(file, offset);
    return file + info + pixels;
}

QByteArray wholeBitmap(int width, int height)
{
    return bitmap({ width, height, 24, 0, 0 }, rowPadded24(width, height));
}

QByteArray wholeRle8()
{
    // Four rows of four: a run of 4, an absolute group of 4, two runs, and the end.
    const QByteArray rle = QByteArray::fromHex("0401 0000"
                                               "0004 01020304 0000"
                                               "0205 0206 0000"
                                               "0407 0001");
    return bitmap({ 4, 4, 8, 1, 8 }, rle);
}

// The size field takes bytes 2 to 5, so an array shorter than 6 comes back unchanged. The caller's
// own array is not altered.
QByteArray withMatchingSize(QByteArray bytes)
{
    if (bytes.size() >= 6)
        qToLittleEndian<quint32>(quint32(bytes.size()), bytes.data() + 2);
    return bytes;
}

QList<Case> cases()
{
    const QByteArray whole = wholeBitmap(8, 8);
    const int rowBytes = 8 * 3;

    QByteArray wrongSignature = whole;
    wrongSignature[1] = 'X';

    QByteArray headerPastFile = whole;
    qToLittleEndian<quint32>(0x7fffffff, headerPastFile.data() + 14);

    QByteArray offsetPastFile = whole;
    qToLittleEndian<quint32>(quint32(whole.size() + 100), offsetPastFile.data() + 10);

    // The header declares 200 entries, but moving the pixel offset to 70 leaves room for 16 / 4 =
    // 4 of them.
    QByteArray paletteCut = bitmap({ 8, 8, 8, 0, 200 }, QByteArray(64, '\0'));
    qToLittleEndian<quint32>(14 + 40 + 16, paletteCut.data() + 10);

    QByteArray badDepth = whole;
    qToLittleEndian<quint16>(7, badDepth.data() + 28);

    // Larger than the loader's first read, so that their rows are read from the file.
    const QByteArray large = wholeBitmap(100, 100);
    const int largeRowBytes = (100 * 24 + 31) / 32 * 4;
    QByteArray largeRle;
    // 0xc8 announces 200 literal pixels, an even count that needs no fill byte. Each row takes 204
    // bytes, so the data comes to 40 * 204 + 2 = 8162.
    for (int y = 0; y < 40; ++y)
        largeRle += QByteArray::fromHex("00c8") + QByteArray(200, char(y % 8)) + QByteArray::fromHex("0000");
    largeRle += QByteArray::fromHex("0001");
    const QByteArray largeRleFile = bitmap({ 200, 40, 8, 1, 8 }, largeRle);

    // The braces give width, height, bits, compression and palette count. A file cut by three rows
    // still declares 246 bytes but has 174; once mended, only the missing rows give it away. Five
    // pixels make a padded row of 8, so a run of 9 passes even the padding.
    return {
        { "zero bytes", QByteArray() },
        { "only the signature", QByteArray("BM") },
        { "cut header", whole.left(20) },
        { "cut pixel rows", whole.left(whole.size() - 3 * rowBytes) },
        { "cut pixel rows, size mended", withMatchingSize(whole.left(whole.size() - 3 * rowBytes)) },
        { "wrong signature", wrongSignature },
        { "text named .bmp", QByteArray("Das ist kein Bild, nur Text.\n") },
        { "header size past the file", headerPastFile },
        { "pixel offset past the file", offsetPastFile },
        { "unknown colour depth", badDepth },
        { "zero width", bitmap({ 0, 8, 24, 0, 0 }, QByteArray(64, '\0')) },
        { "zero height", bitmap({ 8, 0, 24, 0, 0 }, QByteArray(64, '\0')) },
        { "negative width", bitmap({ -8, 8, 24, 0, 0 }, QByteArray(8 * rowBytes, '\0')) },
        { "huge 60000 x 60000", bitmap({ 60000, 60000, 24, 0, 0 }, QByteArray(64, '\0')) },
        { "huge 1 x 2000000000", bitmap({ 1, 2000000000, 24, 0, 0 }, QByteArray(64, '\0')) },
        { "huge palette count", bitmap({ 8, 8, 8, 0, 0xffffffffu }, QByteArray(64, '\0')) },
        { "palette past the pixel offset", paletteCut },
        { "run-length run past the row", bitmap({ 4, 4, 8, 1, 8 }, QByteArray::fromHex("c801 0000 0001")) },
        { "run-length absolute group past the row",
            bitmap({ 4, 4, 8, 1, 8 }, QByteArray::fromHex("0010 0102030405060708090a0b0c0d0e0f10 0001")) },
        { "run-length delta past the image",
            bitmap({ 4, 4, 8, 1, 8 }, QByteArray::fromHex("0002 0040 0101 0001")) },
        { "run-length rows past the image",
            bitmap({ 4, 2, 8, 1, 8 }, QByteArray::fromHex("0401 0000 0401 0000 0401 0000 0401 0001")) },
        { "run-length data cut short", bitmap({ 4, 4, 8, 1, 8 }, QByteArray::fromHex("0401 0000 00")) },
        { "run-length without an end", bitmap({ 4, 4, 8, 1, 8 }, QByteArray::fromHex("0401 0000")) },
        { "run-length top-down", bitmap({ 4, -4, 8, 1, 8 }, QByteArray::fromHex("0401 0001")) },
        { "bit fields without room for their masks", bitmap({ 4, 4, 16, 3, 0 }, QByteArray(32, '\x1f')) },
        { "run-length run past the padded row",
            bitmap({ 5, 2, 8, 1, 8 }, QByteArray::fromHex("0901 0000 0001")) },
        { "large: cut pixel rows", large.left(large.size() - 3 * largeRowBytes) },
        { "large: cut pixel rows, size mended",
            withMatchingSize(large.left(large.size() - 3 * largeRowBytes)) },
        { "large: run-length data cut short", withMatchingSize(largeRleFile.left(largeRleFile.size() / 2)) },
        { "run-length 4 past the row", bitmap({ 4, 4, 4, 2, 16 }, QByteArray::fromHex("4012 0000 0001")) },
    };
}

// The expected pixels run from the top but the data from the bottom, so a file's first row is the
// end of the list. In the first case 0102 sets one pixel to index 2, at position 12 of 16.
QList<SoundCase> soundCases()
{
    // Eight colours that differ from black and from each other, so that an unset
    // pixel (index 0) and an index past the palette (black) cannot be confused.
    const QList<QRgb> eight = { qRgb(51, 102, 204), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
        qRgb(255, 255, 0), qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255) };
    const QList<QRgb> two = eight.first(2);
    const QRgb o = eight[0];
    const QRgb black = qRgb(0, 0, 0);
    // A move 0002 0201 goes two right and one up: after one pixel that leads to x 3 in the second
    // row from the bottom, list position 2 * 4 + 3 = 11.
    const auto rle8 = [&](const char *hex) {
        return bitmap({ 4, 4, 8, 1, 8, eight }, QByteArray::fromHex(hex));
    };
    // Each byte holds two indexes, the high half first, and a run alternates them: 04e7 gives 14,
    // 7, 14, 7, of which 14 is past the eight colours and so black.
    const auto rle4 = [&](const char *hex) {
        return bitmap({ 4, 4, 4, 2, 8, eight }, QByteArray::fromHex(hex));
    };
    // Rows from the bottom up, each padded to four bytes.
    return {
        { "rle8 ends after one pixel", rle8("0102 0001"), { 4, 4 },
            { o, o, o, o, o, o, o, o, o, o, o, o, eight[2], o, o, o } },
        { "rle8 ends its rows early", rle8("0203 0000 0104 0000 0001"), { 4, 4 },
            { o, o, o, o, o, o, o, o, eight[4], o, o, o, eight[3], eight[3], o, o } },
        { "rle8 skips pixels with a move", rle8("0101 0002 0201 0105 0001"), { 4, 4 },
            { o, o, o, o, o, o, o, o, o, o, o, eight[5], eight[1], o, o, o } },
        { "rle8 runs past the palette", rle8("04c8 0000 0003 ff060000 0001"), { 4, 4 },
            { o, o, o, o, o, o, o, o, black, eight[6], o, o, black, black, black, black } },
        { "rle4 ends after one pixel", rle4("0123 0001"), { 4, 4 },
            { o, o, o, o, o, o, o, o, o, o, o, o, eight[2], o, o, o } },
        { "rle4 runs past the palette", rle4("04e7 0000 0003 f100 0001"), { 4, 4 },
            { o, o, o, o, o, o, o, o, black, eight[1], o, o, black, eight[7], black, eight[7] } },
        { "8 bits past the palette", bitmap({ 4, 2, 8, 0, 2, two }, QByteArray::fromHex("0001ff02 01000380")),
            { 4, 2 }, { eight[1], o, black, black, o, eight[1], black, black } },
        { "4 bits past the palette", bitmap({ 4, 2, 4, 0, 2, two }, QByteArray::fromHex("01f70000 f0100000")),
            { 4, 2 }, { black, o, eight[1], o, o, eight[1], black, black } },
        { "1 bit past a one-colour palette",
            bitmap({ 8, 1, 1, 0, 1, eight.first(1) }, QByteArray::fromHex("a5000000")), { 8, 1 },
            { black, o, black, o, o, black, o, black } },
    };
}

} // namespace BrokenBitmaps
