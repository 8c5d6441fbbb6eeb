// Writes the seed corpora of the fuzz targets: small pictures drawn by Qt in
// each colour depth its BMP writer knows, hand-made sound and broken files,
// and answers of every kind.
#include "BrokenBitmaps.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// True only if every byte was accepted. An empty seed passes too, as zero bytes written equals its
// size, and a file of the same name is overwritten.
bool save(const QDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Drawn in RGB32 first and converted afterwards, because QPainter cannot paint on an Indexed8
// image. The width of 7 makes the rows of a 24-bit BMP need padding: 21 bytes of pixels are filled
// up to 24.
QImage drawn(QImage::Format format)
{
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 80, 20));
    painter.drawEllipse(QRect(1, 1, 3, 3));
    painter.end();
    return format == QImage::Format_Mono || format == QImage::Format_Indexed8
        ? image.convertToFormat(format, Qt::ThresholdDither)
        : image.convertToFormat(format);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // QGuiApplication has by now removed the options it knows from argc and argv, so just the two
    // directories should be left.
    if (argc != 3) {
        std::fputs("usage: make_fuzz_seeds ANSWER-DIR PICTURE-DIR\n", stderr);
        return 2;
    }
    QDir answers(QString::fromLocal8Bit(argv[1]));
    QDir pictures(QString::fromLocal8Bit(argv[2]));
    // mkpath(".") creates the directory itself with any missing parents, and succeeds if it is
    // already there.
    if (!answers.mkpath(u"."_s) || !pictures.mkpath(u"."_s))
        return 1;

    // Gathered with &=, which still makes each call after a failure: the remaining seeds are
    // written, and one failure is enough for exit status 1.
    bool ok = true;
    int n = 0;
    // 2147483647 and -2147483648 are the ends of a 32-bit int, and 2147483648 is the first value
    // past them.
    for (const char *answer : { "24", " 024 ", "+7", "-1", "0", "2147483647", "-2147483648", "2147483648",
             "??", "", "abc", "24x", "0x1A", "\t 9 \t", "\xd9\xa3", "\xef\xbc\x92" })
        ok &= save(answers, QStringLiteral("answer-%1").arg(n++), QByteArray(answer));

    const QList<std::pair<const char *, QImage::Format>> formats = {
        { "mono", QImage::Format_Mono },
        { "indexed8", QImage::Format_Indexed8 },
        { "rgb888", QImage::Format_RGB888 },
        { "rgb32", QImage::Format_RGB32 },
        { "argb32", QImage::Format_ARGB32 },
    };
    for (const auto &[name, format] : formats) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ok &= drawn(format).save(&buffer, "BMP");
        ok &= save(pictures, QStringLiteral("drawn-%1.bmp").arg(QLatin1String(name)), bytes);
    }
    ok &= save(pictures, u"whole-rle8.bmp"_s, BrokenBitmaps::wholeRle8());
    ok &= save(pictures, u"whole-24.bmp"_s, BrokenBitmaps::wholeBitmap());
    // Run-length pictures that end early and values past short palettes, so that
    // a short run reaches pixels the file leaves to the reader.
    n = 0;
    for (const BrokenBitmaps::SoundCase &sound : BrokenBitmaps::soundCases())
        ok &= save(pictures, QStringLiteral("sound-%1.bmp").arg(n++), sound.bytes);
    // The pixel bytes stay the same for all three files of a kind; only the colours value and the
    // name change.
    for (const quint32 colours : { 1u, 2u, 3u }) {
        ok &= save(pictures, QStringLiteral("short-rle8-%1.bmp").arg(colours),
            BrokenBitmaps::bitmap({ 16, 8, 8, 1, colours }, QByteArray::fromHex("0300 0201 0000 0001")));
        ok &= save(pictures, QStringLiteral("short-rle4-%1.bmp").arg(colours),
            BrokenBitmaps::bitmap({ 16, 8, 4, 2, colours }, QByteArray::fromHex("0301 0000 0004 1200 0001")));
    }
    // Counting may start again at 0, because the prefix "broken-" keeps these names apart from the
    // "sound-" ones.
    n = 0;
    for (const BrokenBitmaps::Case &broken : BrokenBitmaps::cases())
        ok &= save(pictures, QStringLiteral("broken-%1.bmp").arg(n++), broken.bytes);

    if (!ok) {
        std::fputs("make_fuzz_seeds: could not write the seeds\n", stderr);
        return 1;
    }
    return 0;
}
