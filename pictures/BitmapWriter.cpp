#include "pictures/BitmapWriter.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <vector>

namespace BitmapWriter {
namespace {

    constexpr int paletteLimit = 256;
    // A colour that covers this share of the picture or more is a flat area
    // (paper, tray, band, counter) and keeps its exact colour, so that its
    // runs stay whole; the edges between such areas share the other entries.
    constexpr int flatShare = 256;
    constexpr int mostFlatColours = 96;
    constexpr int refinements = 6;
    // A shade this far from its entry (about ten steps of green) may take an
    // entry of its own, so many times at most.
    constexpr qint64 farEnough = 400;
    constexpr int mostLent = 32;

    struct Colour {
        QRgb rgb;
        qint64 count;
    };

    int channel(QRgb rgb, int which)
    {
        return int(rgb >> (16 - 8 * which)) & 0xff;
    }

    // Squared distance, weighted for the eye ("redmean"): green counts most,
    // and red or blue more in reddish or bluish colours.
    qint64 distance(QRgb a, QRgb b)
    {
        const qint64 redMean = (qRed(a) + qRed(b)) / 2;
        const qint64 dr = qRed(a) - qRed(b);
        const qint64 dg = qGreen(a) - qGreen(b);
        const qint64 db = qBlue(a) - qBlue(b);
        return (((512 + redMean) * dr * dr) >> 8) + 4 * dg * dg + (((767 - redMean) * db * db) >> 8);
    }

    std::size_t nearest(QRgb rgb, const std::vector<QRgb> &entries)
    {
        std::size_t best = 0;
        qint64 bestDistance = std::numeric_limits<qint64>::max();
        for (std::size_t i = 0; i < entries.size() && bestDistance > 0; ++i) {
            const qint64 d = distance(rgb, entries[i]);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    }

    // Every colour of the picture with its number of pixels, ordered by colour.
    std::vector<Colour> histogram(const QImage &rgb)
    {
        std::vector<QRgb> pixels;
        pixels.reserve(std::size_t(rgb.width()) * std::size_t(rgb.height()));
        for (int y = 0; y < rgb.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x)
                pixels.push_back(line[x] & RGB_MASK);
        }
        std::sort(pixels.begin(), pixels.end());
        std::vector<Colour> colours;
        for (const QRgb pixel : pixels) {
            if (colours.empty() || colours.back().rgb != pixel)
                colours.push_back({ pixel, 0 });
            ++colours.back().count;
        }
        return colours;
    }

    QRgb meanOf(const std::array<qint64, 3> &sums, qint64 count)
    {
        const auto mean = [&](int which) { return int((sums[std::size_t(which)] + count / 2) / count); };
        return qRgb(mean(0), mean(1), mean(2));
    }

    struct Box {
        std::size_t begin;
        std::size_t end;
        qint64 pixels;
        int widest; // the channel along which the colours spread most
        int spread;
    };

    Box boxOf(const std::vector<Colour> &colours, const std::vector<std::size_t> &members, std::size_t begin,
        std::size_t end)
    {
        Box box { begin, end, 0, 0, -1 };
        std::array<int, 3> low { 255, 255, 255 };
        std::array<int, 3> high { 0, 0, 0 };
        for (std::size_t i = begin; i < end; ++i) {
            const Colour &colour = colours[members[i]];
            box.pixels += colour.count;
            for (int c = 0; c < 3; ++c) {
                low[std::size_t(c)] = std::min(low[std::size_t(c)], channel(colour.rgb, c));
                high[std::size_t(c)] = std::max(high[std::size_t(c)], channel(colour.rgb, c));
            }
        }
        for (int c = 0; c < 3; ++c) {
            if (high[std::size_t(c)] - low[std::size_t(c)] > box.spread) {
                box.spread = high[std::size_t(c)] - low[std::size_t(c)];
                box.widest = c;
            }
        }
        return box;
    }

    // Median cut of the given colours into at most `wanted` boxes, each
    // represented by its mean colour.
    std::vector<QRgb> medianCut(
        const std::vector<Colour> &colours, std::vector<std::size_t> members, int wanted)
    {
        std::vector<Box> boxes;
        if (!members.empty())
            boxes.push_back(boxOf(colours, members, 0, members.size()));
        while (int(boxes.size()) < wanted) {
            // The box whose colours are worst served by one entry, roughly:
            // wide and with many pixels.
            auto split = boxes.end();
            qint64 worst = 0;
            for (auto box = boxes.begin(); box != boxes.end(); ++box) {
                const qint64 badness = qint64(box->spread) * box->pixels;
                if (box->end - box->begin > 1 && badness > worst) {
                    worst = badness;
                    split = box;
                }
            }
            if (split == boxes.end())
                break;
            const Box whole = *split;
            const int c = whole.widest;
            std::sort(members.begin() + std::ptrdiff_t(whole.begin),
                members.begin() + std::ptrdiff_t(whole.end), [&](std::size_t a, std::size_t b) {
                    const int ca = channel(colours[a].rgb, c);
                    const int cb = channel(colours[b].rgb, c);
                    return ca != cb ? ca < cb : colours[a].rgb < colours[b].rgb;
                });
            // At the pixel-weighted median, with at least one colour each side.
            std::size_t middle = whole.begin + 1;
            qint64 below = colours[members[whole.begin]].count;
            while (middle + 1 < whole.end && 2 * (below + colours[members[middle]].count) <= whole.pixels) {
                below += colours[members[middle]].count;
                ++middle;
            }
            *split = boxOf(colours, members, whole.begin, middle);
            boxes.push_back(boxOf(colours, members, middle, whole.end));
        }

        std::vector<QRgb> entries;
        for (const Box &box : boxes) {
            std::array<qint64, 3> sums {};
            for (std::size_t i = box.begin; i < box.end; ++i)
                for (int c = 0; c < 3; ++c)
                    sums[std::size_t(c)] += channel(colours[members[i]].rgb, c) * colours[members[i]].count;
            entries.push_back(meanOf(sums, box.pixels));
        }
        return entries;
    }

    // Palette entries for a picture of more colours than a palette holds: the
    // flat colours exactly, the rest by median cut, then moved to the mean of
    // the colours nearest to them a few times over.
    std::vector<QRgb> chosenPalette(const std::vector<Colour> &colours, qint64 pixels)
    {
        std::vector<std::size_t> byCount(colours.size());
        for (std::size_t i = 0; i < byCount.size(); ++i)
            byCount[i] = i;
        std::sort(byCount.begin(), byCount.end(), [&](std::size_t a, std::size_t b) {
            return colours[a].count != colours[b].count ? colours[a].count > colours[b].count : a < b;
        });
        std::size_t flat = 0;
        while (flat < byCount.size() && int(flat) < mostFlatColours
            && colours[byCount[flat]].count * flatShare >= pixels)
            ++flat;

        // The edges between flat areas are drawn with few pixels of each
        // shade; weighed by the square root of their pixels, rare shades far
        // from the others still get an entry near them.
        std::vector<Colour> weighed = colours;
        for (Colour &colour : weighed) {
            qint64 root = 1;
            while ((root + 1) * (root + 1) <= colour.count)
                ++root;
            colour.count = root;
        }

        std::vector<QRgb> entries;
        for (std::size_t i = 0; i < flat; ++i)
            entries.push_back(colours[byCount[i]].rgb);
        std::vector<std::size_t> rest(byCount.begin() + std::ptrdiff_t(flat), byCount.end());
        std::sort(rest.begin(), rest.end());
        for (const QRgb entry : medianCut(weighed, rest, paletteLimit - int(flat)))
            entries.push_back(entry);

        // Each round moves every chosen entry to the mean of the colours
        // nearest to it. Where a rare shade is still far from every entry,
        // the entry that serves the fewest pixels moves to it instead, and
        // the rounds go on.
        int lent = 0;
        for (int round = 0; round < refinements + lent; ++round) {
            std::vector<std::array<qint64, 3>> sums(entries.size());
            std::vector<qint64> counts(entries.size());
            qint64 worstDistance = 0;
            std::size_t worst = 0;
            for (const std::size_t i : rest) {
                const std::size_t to = nearest(colours[i].rgb, entries);
                for (int c = 0; c < 3; ++c)
                    sums[to][std::size_t(c)] += channel(weighed[i].rgb, c) * weighed[i].count;
                counts[to] += weighed[i].count;
                if (const qint64 d = distance(colours[i].rgb, entries[to]); d > worstDistance) {
                    worstDistance = d;
                    worst = i;
                }
            }
            bool moved = false;
            for (std::size_t e = flat; e < entries.size(); ++e) {
                if (counts[e] == 0)
                    continue;
                const QRgb mean = meanOf(sums[e], counts[e]);
                moved |= mean != entries[e];
                entries[e] = mean;
            }
            if (worstDistance > farEnough && lent < mostLent && entries.size() > flat) {
                const auto least = std::min_element(counts.begin() + std::ptrdiff_t(flat), counts.end());
                entries[std::size_t(least - counts.begin())] = colours[worst].rgb;
                ++lent;
                moved = true;
            }
            if (!moved)
                break;
        }
        return entries;
    }

    void append(QByteArray &bytes, quint32 value, int width)
    {
        for (int i = 0; i < width; ++i)
            bytes.append(char((value >> (8 * i)) & 0xff));
    }

    void padToWord(QByteArray &bytes, qsizetype from)
    {
        if ((bytes.size() - from) % 2)
            bytes.append('\0');
    }

    void padToDoubleWord(QByteArray &bytes, qsizetype from)
    {
        while ((bytes.size() - from) % 4)
            bytes.append('\0');
    }

    // One row as runs of one index and groups of literal indices. A run of
    // two stays inside a group, where it costs no more; groups shorter than
    // three are written as runs, as the format asks.
    void runLengthRow(QByteArray &out, const uchar *line, int width, bool fourBit)
    {
        const auto pair = [&](uchar index) { return char(fourBit ? index << 4 | index : index); };
        const auto literal = [&](int from, int to) {
            while (from < to) {
                const int count = std::min(to - from, 255);
                if (count < 3) {
                    for (int i = from; i < from + count; ++i) {
                        out.append(char(1));
                        out.append(pair(line[i]));
                    }
                } else {
                    out.append('\0');
                    out.append(char(count));
                    const qsizetype start = out.size();
                    if (fourBit) {
                        for (int i = from; i < from + count; i += 2)
                            out.append(char(line[i] << 4 | (i + 1 < from + count ? line[i + 1] : 0)));
                    } else {
                        out.append(reinterpret_cast<const char *>(line + from), count);
                    }
                    padToWord(out, start);
                }
                from += count;
            }
        };
        int pending = 0;
        for (int x = 0; x < width;) {
            int run = 1;
            while (x + run < width && run < 255 && line[x + run] == line[x])
                ++run;
            if (run >= 3 || (run == 2 && pending == x)) {
                literal(pending, x);
                out.append(char(run));
                out.append(pair(line[x]));
                pending = x + run;
            }
            x += run;
        }
        literal(pending, width);
        out.append('\0'); // end of line
        out.append('\0');
    }

    QByteArray pixelData(const QImage &indexed, Form form)
    {
        const int width = indexed.width();
        const bool fourBit = form == Form::Rle4 || form == Form::Indexed4;
        QByteArray pixels;
        for (int y = indexed.height() - 1; y >= 0; --y) {
            const uchar *line = indexed.constScanLine(y);
            const qsizetype start = pixels.size();
            switch (form) {
            case Form::Rle4:
            case Form::Rle8:
                runLengthRow(pixels, line, width, fourBit);
                break;
            case Form::Indexed4:
                for (int x = 0; x < width; x += 2)
                    pixels.append(char(line[x] << 4 | (x + 1 < width ? line[x + 1] : 0)));
                padToDoubleWord(pixels, start);
                break;
            case Form::Indexed8:
                pixels.append(reinterpret_cast<const char *>(line), width);
                padToDoubleWord(pixels, start);
                break;
            }
        }
        if (form == Form::Rle4 || form == Form::Rle8) {
            pixels.append('\0'); // end of picture
            pixels.append('\1');
        }
        return pixels;
    }

} // namespace

QImage withPalette(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const std::vector<Colour> colours = histogram(rgb);
    std::vector<QRgb> entries;
    if (colours.size() <= std::size_t(paletteLimit)) {
        for (const Colour &colour : colours)
            entries.push_back(colour.rgb);
    } else {
        entries = chosenPalette(colours, qint64(rgb.width()) * rgb.height());
    }

    // Each colour of the picture to its entry; entries no colour takes are dropped.
    std::vector<int> indexOf(colours.size());
    std::vector<int> renumbered(entries.size(), -1);
    QList<QRgb> table;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::size_t entry = nearest(colours[i].rgb, entries);
        if (renumbered[entry] < 0) {
            renumbered[entry] = int(table.size());
            table.append(qRgb(qRed(entries[entry]), qGreen(entries[entry]), qBlue(entries[entry])));
        }
        indexOf[i] = renumbered[entry];
    }

    QImage indexed(rgb.size(), QImage::Format_Indexed8);
    indexed.setColorTable(table);
    indexed.setDotsPerMeterX(rgb.dotsPerMeterX());
    indexed.setDotsPerMeterY(rgb.dotsPerMeterY());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *to = indexed.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb pixel = from[x] & RGB_MASK;
            const auto at = std::lower_bound(colours.begin(), colours.end(), pixel,
                [](const Colour &colour, QRgb value) { return colour.rgb < value; });
            to[x] = uchar(indexOf[std::size_t(at - colours.begin())]);
        }
    }
    return indexed;
}

QByteArray encode(const QImage &indexed, Form form)
{
    const bool fourBit = form == Form::Rle4 || form == Form::Indexed4;
    const QList<QRgb> palette = indexed.colorTable();
    if (indexed.format() != QImage::Format_Indexed8 || palette.isEmpty()
        || palette.size() > (fourBit ? 16 : 256))
        throw std::invalid_argument("BitmapWriter::encode needs an 8-bit picture with a palette that fits");

    const QByteArray pixels = pixelData(indexed, form);
    constexpr quint32 headers = 14 + 40;
    const quint32 offBits = headers + 4 * quint32(palette.size());
    quint32 compression = 0;
    if (form == Form::Rle8)
        compression = 1;
    else if (form == Form::Rle4)
        compression = 2;
    // The resolution of a 96 DPI screen, as a QImage has by default.
    constexpr quint32 dotsPerMetre = 3780;

    QByteArray file;
    file.reserve(qsizetype(offBits) + pixels.size());
    file.append("BM");
    append(file, offBits + quint32(pixels.size()), 4);
    append(file, 0, 4);
    append(file, offBits, 4);
    append(file, 40, 4);
    append(file, quint32(indexed.width()), 4);
    append(file, quint32(indexed.height()), 4); // positive: the rows run from the bottom up
    append(file, 1, 2); // planes
    append(file, fourBit ? 4 : 8, 2);
    append(file, compression, 4);
    append(file, quint32(pixels.size()), 4);
    append(file, dotsPerMetre, 4);
    append(file, dotsPerMetre, 4);
    append(file, quint32(palette.size()), 4);
    append(file, 0, 4); // every colour matters
    for (const QRgb colour : palette)
        append(file, colour & RGB_MASK, 4); // 0x00RRGGBB is B, G, R, 0 in the file
    file.append(pixels);
    return file;
}

QByteArray write(const QImage &picture)
{
    const QImage indexed = withPalette(picture);
    std::vector<Form> forms { Form::Rle8, Form::Indexed8 };
    if (indexed.colorCount() <= 16)
        forms.insert(forms.begin(), { Form::Rle4, Form::Indexed4 });
    QByteArray smallest;
    for (const Form form : forms) {
        QByteArray bytes = encode(indexed, form);
        if (smallest.isEmpty() || bytes.size() < smallest.size())
            smallest = std::move(bytes);
    }
    return smallest;
}

} // namespace BitmapWriter
