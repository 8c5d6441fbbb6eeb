// Draws the whole picture set: the greeting, one counter picture per exercise,
// the empty tray for factor 0 and the five rewards, each in the smallest file
// that keeps its look. With --as-drawn it writes them as drawn, 24 bits a
// pixel, to compare with. With --icons it draws the program's icon instead, in
// the sizes a desktop looks for, and as the icon file of the Windows program.
#include "pictures/BitmapWriter.h"
#include "practice/Bildkatalog.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>

#include <algorithm>
#include <array>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <langinfo.h>
#include <map>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

constexpr QSize startSize { 400, 220 };
constexpr QSize rewardSize { 400, 220 };
constexpr QSize exerciseSize { 353, 377 };

const QString fontFamily = QStringLiteral("Liberation Sans");

class Failure : public std::runtime_error {
public:
    explicit Failure(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

QFont boldFont(qreal pixelSize)
{
    QFont font(fontFamily);
    font.setPixelSize(int(pixelSize));
    font.setBold(true);
    // Without hinting the glyph shapes do not depend on the screen Qt thinks it has.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QImage canvas(QSize size, const QColor &paper)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(paper);
    return image;
}

void smooth(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
}

// The largest bold font, up to `largest` pixels, in which the text fits the box.
// Running out of sizes is an error, so no word can ever be cut off.
QFont fittedFont(const QString &text, const QRectF &box, int flags, int largest)
{
    for (int size = largest; size >= 10; --size) {
        const QFont font = boldFont(size);
        const QRectF needed = QFontMetricsF(font).boundingRect(box, flags, text);
        if (needed.width() <= box.width() && needed.height() <= box.height())
            return font;
    }
    throw Failure(
        QStringLiteral("\"%1\" does not fit into %2x%3 pixels").arg(text).arg(box.width()).arg(box.height()));
}

void drawText(QPainter &painter, const QRectF &box, const QString &text, int largest, const QColor &ink)
{
    constexpr int flags = Qt::AlignCenter | Qt::TextWordWrap;
    painter.setFont(fittedFont(text, box, flags, largest));
    painter.setPen(ink);
    painter.drawText(box, flags, text);
}

// A single line with a thick white edge, like a sticker.
struct Title {
    QPainterPath path;
    qreal edge = 0;
    QRectF bounds;
};

Title fittedTitle(const QRectF &box, const QString &text, int largest)
{
    for (int size = largest; size >= 10; --size) {
        Title title;
        title.edge = std::max(2.0, size / 9.0);
        title.path.addText(0, 0, boldFont(size), text);
        const QRectF shape
            = title.path.boundingRect().adjusted(-title.edge, -title.edge, title.edge, title.edge);
        if (shape.width() > box.width() || shape.height() > box.height())
            continue;
        title.path.translate(box.center() - shape.center());
        title.bounds = shape.translated(box.center() - shape.center());
        return title;
    }
    throw Failure(
        QStringLiteral("\"%1\" does not fit into %2x%3 pixels").arg(text).arg(box.width()).arg(box.height()));
}

void drawTitle(QPainter &painter, const Title &title, const QColor &ink)
{
    painter.strokePath(
        title.path, QPen(Qt::white, 2 * title.edge, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(title.path, ink);
}

QColor tableColour(int reihe)
{
    static const std::array<QColor, 9> colours {
        QColor(0xE5, 0x39, 0x35), // red
        QColor(0xFB, 0x8C, 0x00), // orange
        QColor(0xF9, 0xA8, 0x25), // golden yellow
        QColor(0x43, 0xA0, 0x47), // green
        QColor(0x00, 0x89, 0x7B), // teal
        QColor(0x1E, 0x88, 0xE5), // blue
        QColor(0x39, 0x49, 0xAB), // indigo
        QColor(0x8E, 0x24, 0xAA), // purple
        QColor(0xD8, 0x1B, 0x60), // pink
    };
    return colours.at(std::size_t(reihe - Bildkatalog::kleinsteReihe));
}

QColor tint(const QColor &colour, int saturation, int value)
{
    return QColor::fromHsv(colour.hsvHue(), saturation, value);
}

// Everything on an exercise picture except the counters stays pale, so the
// counters are the only strong colour and stand out to be counted.
void drawCounter(QPainter &painter, const QPointF &centre, qreal radius, const QColor &colour)
{
    painter.setPen(QPen(colour.darker(150), 1.5));
    painter.setBrush(colour);
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 170));
    painter.drawEllipse(centre + QPointF(-0.35 * radius, -0.38 * radius), 0.3 * radius, 0.2 * radius);
}

QRectF drawTray(QPainter &painter, QSize size, const QColor &colour)
{
    const QRectF tray = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(8, 8, -8, -8);
    painter.setPen(QPen(tint(colour, 70, 225), 4));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(tray, 22, 22);
    return tray;
}

// Counters are grouped in fives both ways, with a wider gap between the groups.
constexpr int groupOf = 5;
constexpr qreal groupGap = 10;
constexpr qreal columnPitch = 29;
constexpr qreal rowPitch = 32;
constexpr qreal counterRadius = 11.5;

qreal offsetOf(int index, qreal pitch)
{
    return index * pitch + (index / groupOf) * groupGap;
}

qreal extentOf(int count, qreal pitch)
{
    return offsetOf(count - 1, pitch) + pitch;
}

static_assert(Bildkatalog::groessteReihe <= 2 * groupOf && Bildkatalog::groessterFaktor <= 2 * groupOf,
    "the counter grid is laid out for at most ten by ten");

// faktor rows of reihe counters each. Small sets get bigger counters, up to a
// limit, so that they do not look lost in the tray.
QImage exercisePicture(int reihe, int faktor)
{
    const QColor colour = tableColour(reihe);
    QImage image = canvas(exerciseSize, tint(colour, 28, 250));
    QPainter painter(&image);
    smooth(painter);
    const QRectF tray = drawTray(painter, exerciseSize, colour);
    const QRectF room = tray.adjusted(14, 14, -14, -14);

    const QSizeF grid(extentOf(reihe, columnPitch), extentOf(faktor, rowPitch));
    const qreal scale = std::min({ 1.5, room.width() / grid.width(), room.height() / grid.height() });
    painter.translate(room.center());
    painter.scale(scale, scale);
    painter.translate(-grid.width() / 2, -grid.height() / 2);

    const qreal bandHeight = 2 * counterRadius + 6;
    const qreal bandWidth = grid.width() - columnPitch + bandHeight;
    for (int row = 0; row < faktor; ++row) {
        const qreal y = offsetOf(row, rowPitch) + rowPitch / 2;
        const bool odd = row % 2 == 1;
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint(colour, odd ? 30 : 50, odd ? 248 : 242));
        const QRectF band(columnPitch / 2 - bandHeight / 2, y - bandHeight / 2, bandWidth, bandHeight);
        painter.drawRoundedRect(band, bandHeight / 2, bandHeight / 2);
        for (int column = 0; column < reihe; ++column) {
            const qreal x = offsetOf(column, columnPitch) + columnPitch / 2;
            drawCounter(painter, QPointF(x, y), counterRadius, odd ? colour.darker(122) : colour);
        }
    }
    return image;
}

QImage emptyPicture()
{
    const QColor slate(0x60, 0x7D, 0x8B);
    QImage image = canvas(exerciseSize, tint(slate, 20, 248));
    QPainter painter(&image);
    smooth(painter);
    const QRectF tray = drawTray(painter, exerciseSize, slate);

    const QPointF centre = tray.center() - QPointF(0, 30);
    painter.setBrush(tint(slate, 18, 245));
    painter.setPen(QPen(tint(slate, 45, 215), 4));
    painter.drawEllipse(centre, 120, 100);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(tint(slate, 35, 225), 3));
    painter.drawEllipse(centre, 88, 70);

    drawText(painter, QRectF(tray.left() + 20, tray.bottom() - 100, tray.width() - 40, 70),
        QStringLiteral("leer"), 56, slate.darker(120));
    return image;
}

void drawSun(QPainter &painter, const QPointF &centre, qreal radius)
{
    painter.setPen(QPen(QColor(0xFF, 0x8F, 0x00), 7, Qt::SolidLine, Qt::RoundCap));
    constexpr int rays = 12;
    for (int i = 0; i < rays; ++i) {
        const qreal angle = 2 * std::numbers::pi * i / rays;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(centre + direction * (radius + 10), centre + direction * (radius + 26));
    }

    painter.setPen(QPen(QColor(0xFF, 0x8F, 0x00), 3));
    painter.setBrush(QColor(0xFF, 0xD5, 0x4F));
    painter.drawEllipse(centre, radius, radius);

    const QColor face(0x5D, 0x40, 0x37);
    painter.setPen(Qt::NoPen);
    painter.setBrush(face);
    painter.drawEllipse(centre + QPointF(-0.35 * radius, -0.2 * radius), 0.1 * radius, 0.14 * radius);
    painter.drawEllipse(centre + QPointF(0.35 * radius, -0.2 * radius), 0.1 * radius, 0.14 * radius);
    painter.setBrush(QColor(0xF4, 0x8F, 0xB1, 150));
    painter.drawEllipse(centre + QPointF(-0.58 * radius, 0.18 * radius), 0.16 * radius, 0.1 * radius);
    painter.drawEllipse(centre + QPointF(0.58 * radius, 0.18 * radius), 0.16 * radius, 0.1 * radius);

    painter.setPen(QPen(face, 4, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF mouth(centre.x() - 0.45 * radius, centre.y() - 0.2 * radius, 0.9 * radius, 0.7 * radius);
    painter.drawArc(mouth, 200 * 16, 140 * 16);
}

void drawCloud(QPainter &painter, const QPointF &at, qreal scale)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(at, 22 * scale, 13 * scale);
    painter.drawEllipse(at + QPointF(-18, 4) * scale, 14 * scale, 10 * scale);
    painter.drawEllipse(at + QPointF(19, 4) * scale, 15 * scale, 10 * scale);
}

QImage startPicture()
{
    QImage image = canvas(startSize, QColor(0xE1, 0xF5, 0xFE));
    QPainter painter(&image);
    smooth(painter);
    drawCloud(painter, QPointF(250, 204), 0.7);
    drawCloud(painter, QPointF(358, 198), 0.8);
    drawSun(painter, QPointF(98, 110), 54);

    drawTitle(painter, fittedTitle(QRectF(186, 22, 200, 70), Bildkatalog::startGruss(), 60),
        QColor(0xE6, 0x4A, 0x19));
    drawText(painter, QRectF(186, 96, 200, 62), Bildkatalog::startAnleitung(), 24, QColor(0x0D, 0x47, 0xA1));

    // One counter in each table's colour, as a hint of what is to come.
    const int tables = Bildkatalog::groessteReihe - Bildkatalog::kleinsteReihe + 1;
    for (int i = 0; i < tables; ++i)
        drawCounter(painter, QPointF(198 + i * 22, 174), 8.5, tableColour(Bildkatalog::kleinsteReihe + i));
    return image;
}

QPainterPath starPath(const QPointF &centre, qreal outer, qreal inner)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal angle = -std::numbers::pi / 2 + std::numbers::pi * i / 5;
        const qreal radius = i % 2 == 0 ? outer : inner;
        const QPointF corner = centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
        if (i == 0)
            path.moveTo(corner);
        else
            path.lineTo(corner);
    }
    path.closeSubpath();
    return path;
}

struct Reward {
    QString word;
    QColor ink;
    QColor paper;
    int confetti;
};

Reward rewardFor(int richtige)
{
    const QString word = Bildkatalog::belohnungsWort(richtige);
    switch (richtige) {
    case 5:
        return { word, QColor(0x15, 0x65, 0xC0), QColor(0xE3, 0xF2, 0xFD), 0 };
    case 10:
        return { word, QColor(0x2E, 0x7D, 0x32), QColor(0xE8, 0xF5, 0xE9), 0 };
    case 15:
        return { word, QColor(0xC6, 0x28, 0x28), QColor(0xFF, 0xEB, 0xEE), 10 };
    case 20:
        return { word, QColor(0x6A, 0x1B, 0x9A), QColor(0xF3, 0xE5, 0xF5), 20 };
    case 25:
        return { word, QColor(0xAD, 0x14, 0x57), QColor(0xFF, 0xF8, 0xE1), 40 };
    }
    throw Failure(QStringLiteral("no reward for %1 right answers").arg(richtige));
}

void drawSunburst(QPainter &painter, const QRectF &area)
{
    constexpr int wedges = 24;
    const qreal reach = std::hypot(area.width(), area.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xEC, 0xB3));
    for (int i = 0; i < wedges; i += 2) {
        QPainterPath wedge(area.center());
        for (int side = 0; side <= 1; ++side) {
            const qreal angle = 2 * std::numbers::pi * (i + side) / wedges;
            wedge.lineTo(area.center() + QPointF(std::cos(angle), std::sin(angle)) * reach);
        }
        wedge.closeSubpath();
        painter.drawPath(wedge);
    }
}

// Confetti only lands where it covers neither the words nor the stars.
void drawConfetti(QPainter &painter, const QRectF &area, const std::vector<QRectF> &keepClear, int pieces)
{
    static const std::array<QColor, 5> colours { QColor(0xE5, 0x39, 0x35), QColor(0x1E, 0x88, 0xE5),
        QColor(0x43, 0xA0, 0x47), QColor(0xD8, 0x1B, 0x60), QColor(0x8E, 0x24, 0xAA) };
    std::minstd_rand random(20250101u + unsigned(pieces));
    const auto between
        = [&random](int low, int high) { return low + int(random() % unsigned(high - low + 1)); };

    painter.setPen(Qt::NoPen);
    for (int placed = 0, tries = 0; placed < pieces && tries < 5000; ++tries) {
        // One draw after the other: the order in which the arguments of one
        // call are evaluated is the compiler's to choose, and GCC chooses
        // differently for amd64 and arm64. The first draw is the height, as
        // GCC for amd64 has always drawn, so that the pictures stay as they were.
        const int y = between(int(area.top()), int(area.bottom()));
        const int x = between(int(area.left()), int(area.right()));
        const QPointF at(x, y);
        const QRectF piece(at - QPointF(6, 6), QSizeF(12, 12));
        if (std::any_of(
                keepClear.begin(), keepClear.end(), [&](const QRectF &r) { return r.intersects(piece); }))
            continue;
        painter.save();
        painter.translate(at);
        painter.rotate(between(0, 179));
        painter.setBrush(colours.at(std::size_t(placed) % colours.size()));
        if (placed % 3 == 0)
            painter.drawEllipse(QPointF(0, 0), 3.5, 3.5);
        else
            painter.drawRect(QRectF(-5, -2, 10, 4));
        painter.restore();
        ++placed;
    }
}

// Stars stand in rows of ten, two groups of five, just like the counters.
constexpr int starsPerRow = 10;
constexpr qreal starPitch = 34;
constexpr qreal starGroupGap = 14;
constexpr qreal starRadius = 15.5;

QPointF starOffset(int index)
{
    const int column = index % starsPerRow;
    return { column * starPitch + (column / groupOf) * starGroupGap, (index / starsPerRow) * starPitch };
}

QImage rewardPicture(int richtige)
{
    const Reward reward = rewardFor(richtige);
    const bool grandest = richtige == 25;
    QImage image = canvas(rewardSize, reward.paper);
    QPainter painter(&image);
    smooth(painter);
    const QRectF frame = QRectF(QPointF(0, 0), QSizeF(rewardSize)).adjusted(4, 4, -4, -4);
    if (grandest)
        drawSunburst(painter, frame);

    const int rows = (richtige + starsPerRow - 1) / starsPerRow;
    const int widest = std::min(richtige, starsPerRow);
    const QSizeF block(starOffset(widest - 1).x() + 2 * starRadius, (rows - 1) * starPitch + 2 * starRadius);
    const QPointF blockCorner((rewardSize.width() - block.width()) / 2, 125 - block.height() / 2);

    const Title word = fittedTitle(QRectF(20, 16, 360, 54), reward.word, grandest ? 54 : 46);
    const Title count
        = fittedTitle(QRectF(40, 182, 320, 30), QStringLiteral("%1 richtig!").arg(richtige), 26);
    const std::vector<QRectF> keepClear { QRectF(blockCorner, block).adjusted(-8, -8, 8, 8),
        word.bounds.adjusted(-4, -4, 4, 4), count.bounds.adjusted(-4, -4, 4, 4) };
    drawConfetti(painter, frame.adjusted(14, 14, -14, -14), keepClear, reward.confetti);
    drawTitle(painter, word, reward.ink);
    drawTitle(painter, count, reward.ink);

    painter.setPen(QPen(QColor(0xE6, 0x51, 0x00), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(0xFF, 0xC1, 0x07));
    const QPointF firstCentre = blockCorner + QPointF(starRadius, starRadius);
    for (int i = 0; i < richtige; ++i)
        painter.drawPath(starPath(firstCentre + starOffset(i), starRadius, starRadius * 0.45));

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(reward.ink, grandest ? 6 : 4));
    painter.drawRoundedRect(frame, 16, 16);
    if (grandest) {
        painter.setPen(QPen(reward.ink.lighter(150), 2));
        painter.drawRoundedRect(frame.adjusted(7, 7, -7, -7), 11, 11);
    }
    return image;
}

using Drawing = std::function<QImage()>;

std::map<QString, Drawing> drawings()
{
    using namespace Bildkatalog;
    std::map<QString, Drawing> all;
    all.emplace(startBild(), startPicture);
    for (int reihe = kleinsteReihe; reihe <= groessteReihe; ++reihe)
        for (int faktor = 1; faktor <= groessterFaktor; ++faktor)
            all.emplace(
                uebungsBild(reihe, faktor), [reihe, faktor] { return exercisePicture(reihe, faktor); });
    all.emplace(nullBild(), emptyPicture);
    for (int richtige = 5; richtige <= 25; richtige += 5)
        all.emplace(belohnungsBild(richtige), [richtige] { return rewardPicture(richtige); });
    return all;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw Failure(QStringLiteral("cannot write %1").arg(path));
}

void generate(const QDir &out, bool asDrawn)
{
    if (QFontInfo(boldFont(20)).family() != fontFamily)
        throw Failure(QStringLiteral("the font %1 is not installed").arg(fontFamily));
    if (!out.mkpath(QStringLiteral(".")))
        throw Failure(QStringLiteral("cannot create the folder %1").arg(out.path()));

    auto pending = drawings();
    for (const QString &name : Bildkatalog::alleBilder()) {
        const auto drawing = pending.find(name);
        if (drawing == pending.end())
            throw Failure(QStringLiteral("nothing to draw for %1").arg(name));
        const QImage image = drawing->second();
        const QString path = out.filePath(name);
        if (asDrawn) {
            if (!image.save(path, "BMP"))
                throw Failure(QStringLiteral("cannot write %1").arg(path));
        } else {
            writeFile(path, BitmapWriter::write(image));
        }
        pending.erase(drawing);
    }
    if (!pending.empty())
        throw Failure(
            QStringLiteral("%1 is drawn but not in the picture catalogue").arg(pending.begin()->first));
}

// The icon is a small exercise picture: three rows of three counters on a tray,
// each row in the colour of a table. It is drawn on a 256-unit square.
constexpr qreal iconUnits = 256;

void drawIcon(QPainter &painter, qreal side)
{
    smooth(painter);
    painter.scale(side / iconUnits, side / iconUnits);

    const QRectF tray(12, 12, 232, 232);
    painter.setPen(QPen(tint(tableColour(8), 90, 215), 12));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(tray, 44, 44);

    constexpr int counters = 3;
    constexpr qreal pitch = 66;
    constexpr qreal radius = 25;
    const std::array<QColor, counters> rows { tableColour(2), tableColour(5), tableColour(7) };
    const qreal first = iconUnits / 2 - pitch;
    for (int row = 0; row < counters; ++row) {
        const qreal y = first + row * pitch;
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint(rows.at(std::size_t(row)), 40, 246));
        const qreal band = 2 * radius + 10;
        painter.drawRoundedRect(
            QRectF(first - band / 2, y - band / 2, 2 * pitch + band, band), band / 2, band / 2);
        for (int column = 0; column < counters; ++column)
            drawCounter(painter, QPointF(first + column * pitch, y), radius, rows.at(std::size_t(row)));
    }
}

QImage iconImage(int side)
{
    // Drawn premultiplied and then taken apart here: Qt's own conversion
    // to plain alpha, which a PNG holds, rounds differently in its SSE4
    // and its NEON forms, where qUnpremultiply is the same integers on
    // every machine.
    QImage drawn(side, side, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    drawIcon(painter, side);
    painter.end();
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::transform(from, from + side, to, [](QRgb pixel) { return qUnpremultiply(pixel); });
    }
    return image;
}

void appendLittleEndian(QByteArray &bytes, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// One image of a Windows icon file as Windows reads it: a bitmap header of
// twice the height, the colours bottom up as BGRA, then the 1-bit mask that
// older parts of Windows still look at. The 256-pixel image is a PNG, which
// Windows takes at that size only.
QByteArray icoImage(const QImage &image)
{
    const int side = image.width();
    if (side == 256) {
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
            throw Failure(QStringLiteral("cannot make the PNG of the %1-pixel icon").arg(side));
        return png;
    }
    const int maskStride = (side + 31) / 32 * 4;
    QByteArray bytes;
    appendLittleEndian(bytes, 40, 4); // the size of this header
    appendLittleEndian(bytes, quint32(side), 4);
    appendLittleEndian(bytes, quint32(2 * side), 4); // colours and mask
    appendLittleEndian(bytes, 1, 2); // planes
    appendLittleEndian(bytes, 32, 2); // bits a pixel
    appendLittleEndian(bytes, 0, 4); // not compressed
    appendLittleEndian(bytes, quint32(side * side * 4 + side * maskStride), 4);
    bytes.append(16, '\0'); // resolution and palette: none
    for (int y = side - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < side; ++x)
            appendLittleEndian(bytes, line[x], 4); // 0xAARRGGBB is B, G, R, A in memory
    }
    for (int y = side - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < side; ++x) {
            if (qAlpha(line[x]) == 0)
                row[x / 8] = char(row.at(x / 8) | (0x80 >> (x % 8)));
        }
        bytes.append(row);
    }
    return bytes;
}

// The icon of the Windows program, its setup and its entry under "Apps", in the
// sizes Explorer, the task bar and the Start menu ask for.
QByteArray windowsIcon()
{
    constexpr std::array sides { 16, 24, 32, 48, 64, 128, 256 };
    std::vector<QByteArray> images;
    for (const int side : sides)
        images.push_back(icoImage(iconImage(side)));
    QByteArray file;
    appendLittleEndian(file, 0, 2);
    appendLittleEndian(file, 1, 2); // an icon, not a cursor
    appendLittleEndian(file, quint32(sides.size()), 2);
    quint32 offset = quint32(6 + 16 * sides.size());
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const int side = sides.at(i);
        const quint32 size = quint32(images.at(i).size());
        file.append(char(side == 256 ? 0 : side)); // 0 stands for 256
        file.append(char(side == 256 ? 0 : side));
        appendLittleEndian(file, 0, 2); // no palette
        appendLittleEndian(file, 1, 2); // planes
        appendLittleEndian(file, 32, 2); // bits a pixel
        appendLittleEndian(file, size, 4);
        appendLittleEndian(file, offset, 4);
        offset += size;
    }
    for (const QByteArray &image : images)
        file.append(image);
    return file;
}

void generateIcons(const QDir &out, const QString &name)
{
    for (const int side : { 16, 22, 24, 32, 48, 64, 128, 256 }) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(side);
        if (!out.mkpath(folder))
            throw Failure(QStringLiteral("cannot create the folder %1").arg(out.filePath(folder)));
        const QString path = out.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (!iconImage(side).save(path, "PNG"))
            throw Failure(QStringLiteral("cannot write %1").arg(path));
    }
    writeFile(out.filePath(name + QStringLiteral(".ico")), windowsIcon());

    const QString folder = QStringLiteral("scalable/apps");
    if (!out.mkpath(folder))
        throw Failure(QStringLiteral("cannot create the folder %1").arg(out.filePath(folder)));
    const QString path = out.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".svg"));
    QBuffer buffer;
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setViewBox(QRectF(0, 0, iconUnits, iconUnits));
    svg.setTitle(QStringLiteral("Quorbel"));
    QPainter painter;
    if (!painter.begin(&svg))
        throw Failure(QStringLiteral("cannot draw %1").arg(path));
    drawIcon(painter, iconUnits);
    painter.end();

    // Qt gives the size in millimetres; an icon's natural size is in pixels.
    QByteArray text = buffer.data();
    const qsizetype open = text.indexOf("<svg ");
    const qsizetype viewBox = text.indexOf("viewBox=", open);
    if (open < 0 || viewBox < 0)
        throw Failure(QStringLiteral("unexpected SVG from Qt for %1").arg(path));
    const QByteArray side = QByteArray::number(int(iconUnits));
    text.replace(open, viewBox - open, "<svg width=\"" + side + "\" height=\"" + side + "\"\n ");
    writeFile(path, text);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the generator draws does not depend on the locale. Where the
    // environment gives no UTF-8 character set (none set at all, as in a build
    // started with an empty environment), take C.UTF-8 ourselves: Qt would
    // switch to it too, but with four lines of advice before our own.
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        qputenv("LC_ALL", "C.UTF-8");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool icons = args.size() == 3 && args.at(0) == QStringLiteral("--icons");
    const bool asDrawn = args.size() == 2 && args.at(0) == QStringLiteral("--as-drawn");
    if (!(args.size() == 1 && !args.at(0).startsWith(QLatin1Char('-'))) && !icons && !asDrawn) {
        std::fputs("usage: generate_pictures [--as-drawn] OUTDIR | --icons OUTDIR NAME\n", stderr);
        return 2;
    }
    try {
        if (icons)
            generateIcons(QDir(args.at(1)), args.at(2));
        else
            generate(QDir(args.last()), asDrawn);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "generate_pictures: %s\n", error.what());
        return 1;
    }
    return 0;
}
