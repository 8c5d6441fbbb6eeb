// BMP files as paint programs and libraries write them, made at test time by
// ImageMagick and by Qt: parents put such files into bilder/. Each must load
// and show exactly what Qt's own reader makes of it.
//
// A Windows build, run under Wine, cannot start the build machine's
// ImageMagick, nor can an arm64 build under a qemu older than 8.0. They read
// the files that this test wrote on the build machine instead: the Windows
// build from imagemagick/ beside it, any other from the folder that
// QUORBEL_IMAGEMAGICK_FILES names. The build machine's test writes each file
// it made into the folder that QUORBEL_IMAGEMAGICK_RECORD names.
#include "TestSupport.h"

#include "widgets/BitmapFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

quint32 field32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

void setField32(QByteArray &bytes, int at, quint32 value)
{
    qToLittleEndian<quint32>(value, bytes.data() + at);
}

constexpr int headerAt = 14;

// A picture with gradients, edges and, where asked, graded transparency, so
// that a wrong channel, row order or palette shows in the comparison.
QImage drawing(QSize size = { 37, 23 }, bool translucent = false)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QLinearGradient across(0, 0, size.width(), size.height());
    across.setColorAt(0, QColor(230, 40, 20, translucent ? 60 : 255));
    across.setColorAt(1, QColor(20, 90, 240, 255));
    painter.fillRect(image.rect(), across);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 220, 30, translucent ? 180 : 255));
    painter.drawEllipse(
        QRectF(size.width() * 0.3, size.height() * 0.2, size.width() * 0.4, size.height() * 0.6));
    painter.end();
    return translucent ? image : image.convertToFormat(QImage::Format_RGB32);
}

QByteArray writtenByQt(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        qFatal("Qt could not write a BMP file");
    return bytes;
}

// The name the file that these arguments make is kept under.
QString recordedName(const QStringList &arguments, bool translucent)
{
    QString name = (translucent ? u"translucent "_s : u"opaque "_s) + arguments.join(u' ');
    for (QChar &c : name)
        if (!c.isLetterOrNumber() && c != u'-')
            c = u'_';
    return name + u".bmp"_s;
}

// Where the files made on the build machine are read from; empty where
// ImageMagick runs.
QString recordedFolder()
{
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath() + u"/imagemagick"_s;
#else
    return qEnvironmentVariable("QUORBEL_IMAGEMAGICK_FILES");
#endif
}

// Runs ImageMagick's convert on the drawing; the last argument names the
// output format, such as "BMP3:".
QByteArray writtenByImageMagick(QStringList arguments, bool translucent = false)
{
    const QString recorded = recordedName(arguments, translucent);
    if (const QString recordedIn = recordedFolder(); !recordedIn.isEmpty()) {
        QFile file(recordedIn + u'/' + recorded);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("%s is missing: the build machine's test writes it", qPrintable(file.fileName()));
        return file.readAll();
    }
    static QTemporaryDir folder;
    const QString source = folder.filePath(translucent ? u"translucent.png"_s : u"opaque.png"_s);
    if (!QFile::exists(source) && !drawing({ 37, 23 }, translucent).save(source))
        qFatal("cannot write %s", qPrintable(source));
    const QString target = folder.filePath(u"out.bmp"_s);
    QFile::remove(target);
    arguments.last() += target;
    arguments.prepend(source);
    QProcess convert;
    convert.start(u"convert"_s, arguments);
    if (!convert.waitForFinished(int(timeLimit(60000))) || convert.exitCode() != 0)
        qFatal("convert %s failed: %s", qPrintable(arguments.join(u' ')),
            convert.readAllStandardError().constData());
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("convert wrote no %s", qPrintable(target));
    const QByteArray bytes = file.readAll();
    if (const QString record = qEnvironmentVariable("QUORBEL_IMAGEMAGICK_RECORD"); !record.isEmpty()) {
        QDir().mkpath(record);
        QFile copy(record + u'/' + recorded);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.flush())
            qFatal("cannot write %s", qPrintable(copy.fileName()));
    }
    return bytes;
}

// The pixel rows of a bottom-up file turned over, with the height negated.
QByteArray topDown(QByteArray bytes)
{
    const int width = int(field32(bytes, headerAt + 4));
    const int height = int(field32(bytes, headerAt + 8));
    const int bits = qFromLittleEndian<quint16>(bytes.constData() + headerAt + 14);
    const int rowBytes = (width * bits + 31) / 32 * 4;
    const int pixels = int(field32(bytes, 10));
    QByteArray flipped = bytes.left(pixels);
    for (int row = height - 1; row >= 0; --row)
        flipped += bytes.mid(pixels + row * rowBytes, rowBytes);
    setField32(flipped, headerAt + 8, quint32(-height));
    return flipped;
}

// A v5 header cut to the v4 one: the same fields without the colour profile.
QByteArray v4FromV5(const QByteArray &v5)
{
    QByteArray v4 = v5.left(headerAt + 108) + v5.mid(headerAt + 124);
    setField32(v4, 2, quint32(v4.size()));
    setField32(v4, 10, field32(v5, 10) - 16);
    setField32(v4, headerAt, 108);
    return v4;
}

QByteArray withField32(QByteArray bytes, int at, quint32 value)
{
    setField32(bytes, at, value);
    return bytes;
}

// A file with a 40-byte header and the given pixel rows, bottom row first.
QByteArray handMade(int width, int height, int bits, quint32 compression, const QList<QRgb> &palette,
    const QByteArray &pixels, const QList<quint32> &masks = {})
{
    QByteArray info(40, '\0');
    setField32(info, 0, 40);
    setField32(info, 4, quint32(width));
    setField32(info, 8, quint32(height));
    qToLittleEndian<quint16>(1, info.data() + 12);
    qToLittleEndian<quint16>(quint16(bits), info.data() + 14);
    setField32(info, 16, compression);
    setField32(info, 20, quint32(pixels.size()));
    setField32(info, 32, quint32(palette.size()));
    for (const quint32 mask : masks) {
        QByteArray entry(4, '\0');
        setField32(entry, 0, mask);
        info += entry;
    }
    for (const QRgb colour : palette) {
        QByteArray entry(4, '\0');
        setField32(entry, 0, colour & 0xffffff);
        info += entry;
    }
    QByteArray file("BM");
    file += QByteArray(12, '\0');
    setField32(file, 2, quint32(14 + info.size() + pixels.size()));
    setField32(file, 10, quint32(14 + info.size()));
    return file + info + pixels;
}

// The drawing in sixteen colours, run-length encoded in four bits: no program
// at hand writes this form, so it is encoded here, with runs on even rows and
// literal groups on odd ones.
QByteArray runLength4()
{
    QList<QRgb> palette;
    for (int i = 0; i < 16; ++i)
        palette << qRgb(17 * i, 255 - 13 * i, (i * 97) % 256);
    const QImage indexed = drawing().convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
    QByteArray data;
    for (int y = indexed.height() - 1; y >= 0; --y) {
        const uchar *row = indexed.constScanLine(y);
        const int width = indexed.width();
        if (y % 2) {
            data += char(0);
            data += char(width);
            for (int x = 0; x < width; x += 2)
                data += char(row[x] << 4 | (x + 1 < width ? row[x + 1] : 0));
            if ((width + 1) / 2 % 2)
                data += char(0);
        } else {
            for (int x = 0; x < width;) {
                int run = 1;
                while (x + run < width && row[x + run] == row[x] && run < 255)
                    ++run;
                data += char(run);
                data += char(row[x] << 4 | row[x]);
                x += run;
            }
        }
        data += QByteArray("\0\0", 2);
    }
    data += QByteArray("\0\1", 2);
    return handMade(indexed.width(), indexed.height(), 4, 2, palette, data);
}

// The drawing in 16 bits: five for each colour with no bit fields, or five,
// six and five with their masks after a 40-byte header.
QByteArray sixteenBits(bool withMasks)
{
    const QImage image = drawing();
    const int rowBytes = (image.width() * 16 + 31) / 32 * 4;
    QByteArray pixels;
    for (int y = image.height() - 1; y >= 0; --y) {
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            qToLittleEndian<quint16>(
                quint16((qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3), row.data() + 2 * x);
        }
        pixels += row;
    }
    if (withMasks)
        return handMade(image.width(), image.height(), 16, 3, {}, pixels, { 0xf800, 0x07e0, 0x001f });
    return handMade(image.width(), image.height(), 16, 0, {}, pixels);
}

// The drawing in 32 bits without bit fields: the fourth byte is unused.
QByteArray thirtyTwoBitsPlain()
{
    const QImage image = drawing();
    QByteArray pixels;
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x) {
            QByteArray pixel(4, '\0');
            setField32(pixel, 0, image.pixel(x, y) & 0xffffff);
            pixels += pixel;
        }
    return handMade(image.width(), image.height(), 32, 0, {}, pixels);
}

QString firstDifference(const QImage &ours, const QImage &qt)
{
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            if (ours.pixel(x, y) != qt.pixel(x, y))
                return QStringLiteral("at %1,%2 ours #%3, Qt's #%4")
                    .arg(x)
                    .arg(y)
                    .arg(ours.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(qt.pixel(x, y), 8, 16, QLatin1Char('0'));
    return {};
}

} // namespace

class TestBitmapVariants : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void loadsAsQtShowsIt_data();
    void loadsAsQtShowsIt();
};

void TestBitmapVariants::initTestCase()
{
    if (recordedFolder().isEmpty())
        QVERIFY2(!QStandardPaths::findExecutable(u"convert"_s).isEmpty(),
            "ImageMagick's convert is missing: the test command installs it");
}

void TestBitmapVariants::loadsAsQtShowsIt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // What the file must be, so that a row cannot quietly test another form.
    QTest::addColumn<int>("headerBytes");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("compression");

    const auto magick = [](const QStringList &arguments) { return writtenByImageMagick(arguments); };
    const QByteArray magick24 = magick({ u"-type"_s, u"TrueColor"_s, u"BMP3:"_s });
    const QByteArray magick8
        = magick({ u"-type"_s, u"Palette"_s, u"-compress"_s, u"None"_s, u"BMP3:"_s });
    const QByteArray magick4 = magick(
        { u"-colors"_s, u"16"_s, u"-type"_s, u"Palette"_s, u"-compress"_s, u"None"_s, u"BMP3:"_s });
    const QByteArray magickRle8
        = magick({ u"-type"_s, u"Palette"_s, u"-compress"_s, u"RLE"_s, u"BMP3:"_s });
    const QByteArray magickAlpha = writtenByImageMagick({ u"BMP:"_s }, true);
    const QByteArray qt24 = writtenByQt(drawing());

    QTest::addRow("1 bit, ImageMagick") << magick({ u"-monochrome"_s, u"BMP3:"_s }) << 40 << 1 << 0;
    QTest::addRow("1 bit, Qt") << writtenByQt(
        drawing().convertToFormat(QImage::Format_Mono, Qt::ThresholdDither))
                               << 40 << 1 << 0;
    QTest::addRow("4 bits, ImageMagick") << magick4 << 40 << 4 << 0;
    QTest::addRow("4 bits, colour count 0") << withField32(magick4, headerAt + 32, 0) << 40 << 4 << 0;
    QTest::addRow("8 bits, ImageMagick") << magick8 << 40 << 8 << 0;
    QTest::addRow("8 bits, Qt") << writtenByQt(drawing().convertToFormat(QImage::Format_Indexed8)) << 40 << 8
                                << 0;
    QTest::addRow("8 bits, colour count 0") << withField32(magick8, headerAt + 32, 0) << 40 << 8 << 0;
    // ImageMagick encodes each row out to its padded length of 40 pixels.
    QTest::addRow("RLE8, padded rows, ImageMagick") << magickRle8 << 40 << 8 << 1;
    QTest::addRow("RLE4, runs and literal groups") << runLength4() << 40 << 4 << 2;
    QTest::addRow("16 bits 555") << sixteenBits(false) << 40 << 16 << 0;
    QTest::addRow("16 bits 565, bit fields after a 40-byte header") << sixteenBits(true) << 40 << 16 << 3;
    QTest::addRow("16 bits 555, bit fields, ImageMagick")
        << magick({ u"-define"_s, u"bmp:subtype=RGB555"_s, u"BMP:"_s }) << 124 << 16 << 3;
    QTest::addRow("16 bits 565, bit fields, ImageMagick")
        << magick({ u"-define"_s, u"bmp:subtype=RGB565"_s, u"BMP:"_s }) << 124 << 16 << 3;
    QTest::addRow("24 bits, ImageMagick") << magick24 << 40 << 24 << 0;
    QTest::addRow("24 bits, Qt") << qt24 << 40 << 24 << 0;
    QTest::addRow("32 bits with alpha, bit fields, ImageMagick") << magickAlpha << 124 << 32 << 3;
    QTest::addRow("32 bits without alpha") << thirtyTwoBitsPlain() << 40 << 32 << 0;
    QTest::addRow("32 bits without alpha, bit fields, ImageMagick")
        << magick({ u"-alpha"_s, u"off"_s, u"-type"_s, u"TrueColorAlpha"_s, u"BMP:"_s }) << 124 << 32
        << 3;
    QTest::addRow("OS/2 header, 24 bits, ImageMagick")
        << magick({ u"-type"_s, u"TrueColor"_s, u"BMP2:"_s }) << 12 << 24 << 0;
    QTest::addRow("OS/2 header, 8 bits, ImageMagick")
        << magick({ u"-type"_s, u"Palette"_s, u"BMP2:"_s }) << 12 << 8 << 0;
    QTest::addRow("v4 header") << v4FromV5(magickAlpha) << 108 << 32 << 3;
    QTest::addRow("v5 header, 24 bits, ImageMagick")
        << magick({ u"-type"_s, u"TrueColor"_s, u"BMP:"_s }) << 124 << 24 << 0;
    QTest::addRow("top-down rows") << topDown(qt24) << 40 << 24 << 0;
    QTest::addRow("top-down rows, 8 bits") << topDown(magick8) << 40 << 8 << 0;
    QTest::addRow("size field 0") << withField32(qt24, 2, 0) << 40 << 24 << 0;
    QTest::addRow("size field 0, RLE8") << withField32(magickRle8, 2, 0) << 40 << 8 << 1;
    QTest::addRow("trailing bytes") << qt24 + QByteArray("\r\n\0\0\0\0\0\0\0", 9) << 40 << 24 << 0;
    QTest::addRow("trailing bytes after run-length data")
        << runLength4() + QByteArray(6, '\0') << 40 << 4 << 2;
    QTest::addRow("phone photo 4032 x 3024") << writtenByQt(drawing({ 4032, 3024 })) << 40 << 24 << 0;
}

void TestBitmapVariants::loadsAsQtShowsIt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, headerBytes);
    QFETCH(int, bits);
    QFETCH(int, compression);

    QCOMPARE(int(field32(bytes, headerAt)), headerBytes);
    const int bitsAt = headerBytes == 12 ? headerAt + 10 : headerAt + 14;
    QCOMPARE(int(qFromLittleEndian<quint16>(bytes.constData() + bitsAt)), bits);
    if (headerBytes > 12)
        QCOMPARE(int(field32(bytes, headerAt + 16)), compression);

    QTemporaryDir folder;
    const QString path = folder.filePath(u"eigenes.bmp"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    QImage ours;
    try {
        ours = BitmapFile::read(path);
    } catch (const PictureError &error) {
        QFAIL(qPrintable(error.message()));
    }

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    const QImage qt = reader.read();
    QVERIFY2(!qt.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(ours.size(), qt.size());
    const QImage oursShown = ours.convertToFormat(QImage::Format_ARGB32);
    const QImage qtShown = qt.convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(oursShown == qtShown, qPrintable(firstDifference(oursShown, qtShown)));
}

QUORBEL_TEST_MAIN(TestBitmapVariants)
#include "tst_bitmapvariants.moc"
