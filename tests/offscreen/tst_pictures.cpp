// The picture set and the icons as the generator drew them: names, sizes,
// contents and the same bytes every run.
#include "TestSupport.h"

#include "practice/Bildkatalog.h"
#include "widgets/BitmapFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Spelled out here rather than taken from the catalogue, so that a wrong name
// in the catalogue shows up as a wrong file.
QStringList expectedNames()
{
    QStringList names { QStringLiteral("bild_start_1x1.bmp"), QStringLiteral("00_re.bmp") };
    for (int reihe = 2; reihe <= 10; ++reihe)
        for (int faktor = 1; faktor <= 10; ++faktor)
            names << QStringLiteral("1x1_%1_%2.bmp").arg(reihe).arg(faktor);
    for (const char *richtige : { "05", "10", "15", "20", "25" })
        names << QStringLiteral("bilder_richtige_%1.bmp").arg(QLatin1String(richtige));
    return names;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The boxes the main window shows the pictures in.
QSize boxFor(const QString &name)
{
    if (name.startsWith(QLatin1String("1x1_")) || name == QLatin1String("00_re.bmp"))
        return { 353, 377 };
    return { 400, 220 };
}

QString picturePath(const QString &name)
{
    return QDir(builtPicturesDir()).filePath(name);
}

QString generatorPath()
{
    return QDir::cleanPath(builtPicturesDir() + QStringLiteral("/../pictures/generate_pictures"));
}

struct Blob {
    int pixels = 0;
    QPointF centre;
    int height = 0;
};

// 4-connected regions of the pixels that `ink` picks.
std::vector<Blob> blobs(const QImage &picture, const std::function<bool(const QColor &)> &ink)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    std::vector<char> marked(std::size_t(width) * std::size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < width; ++x)
            marked[std::size_t(y) * width + x] = ink(QColor(image.pixel(x, y)));

    std::vector<Blob> found;
    std::vector<QPoint> stack;
    for (int start = 0; start < int(marked.size()); ++start) {
        if (!marked[start])
            continue;
        marked[start] = 0;
        stack.push_back(QPoint(start % width, start / width));
        Blob blob;
        QPointF sum;
        int top = image.height();
        int bottom = -1;
        while (!stack.empty()) {
            const QPoint p = stack.back();
            stack.pop_back();
            ++blob.pixels;
            sum += p;
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
            for (const QPoint step : { QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1) }) {
                const QPoint q = p + step;
                if (!image.rect().contains(q) || !marked[std::size_t(q.y()) * width + q.x()])
                    continue;
                marked[std::size_t(q.y()) * width + q.x()] = 0;
                stack.push_back(q);
            }
        }
        blob.centre = sum / blob.pixels;
        blob.height = bottom - top + 1;
        found.push_back(blob);
    }
    return found;
}

// How many blobs stand in each row, top to bottom. A blob starts a new row
// when its centre is more than half a blob below the row's first centre.
QList<int> rowCounts(std::vector<Blob> found)
{
    std::sort(
        found.begin(), found.end(), [](const Blob &a, const Blob &b) { return a.centre.y() < b.centre.y(); });
    QList<int> rows;
    qreal rowTop = 0;
    for (const Blob &blob : found) {
        if (rows.isEmpty() || blob.centre.y() - rowTop > blob.height / 2.0) {
            rows << 0;
            rowTop = blob.centre.y();
        }
        ++rows.last();
    }
    return rows;
}

// The counters are the only strongly coloured marks on an exercise picture.
bool isCounter(const QColor &colour)
{
    return colour.hsvSaturation() >= 128 && colour.value() >= 60;
}

// The stars are the only golden yellow on a reward picture.
bool isStar(const QColor &colour)
{
    const int hue = colour.hsvHue();
    return hue >= 35 && hue <= 60 && colour.hsvSaturation() >= 150 && colour.value() >= 200;
}

QImage load(const QString &name)
{
    try {
        return BitmapFile::read(picturePath(name));
    } catch (const PictureError &error) {
        qWarning("%s", qPrintable(error.message()));
        return {};
    }
}

QMap<QString, QByteArray> contents(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString &name :
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

struct Run {
    int exitCode = -1;
    QByteArray errors;
};

QString builtIcon(const QString &sizeFolder, const QString &suffix)
{
    return QDir::cleanPath(builtPicturesDir()
        + QStringLiteral("/../icons/%1/apps/example.quorbel.Quorbel.%2").arg(sizeFolder, suffix));
}

Run runGenerator(const QStringList &arguments, const QString &locale = QStringLiteral("C.UTF-8"))
{
    // Qt complains on stderr when it has no runtime folder; give it one, so
    // that only the generator's own words are left there.
    static QTemporaryDir runtime;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    for (const char *name : { "LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES" })
        environment.remove(QString::fromLatin1(name));
    if (locale != QLatin1String("no locale"))
        environment.insert(QStringLiteral("LC_ALL"), locale);
    process.setProcessEnvironment(environment);
    process.start(generatorPath(), arguments);
    if (!process.waitForFinished(int(timeLimit(120000))) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return { process.exitCode(), process.readAllStandardError() };
}

// CIE L*a*b* of an sRGB colour, seen in daylight (D65).
std::array<double, 3> lab(QRgb rgb)
{
    const auto linear = [](int value) {
        const double v = value / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double r = linear(qRed(rgb)), g = linear(qGreen(rgb)), b = linear(qBlue(rgb));
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return { 116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z)) };
}

// The colour difference CIE76: 2.3 is about the least that an eye notices
// between two patches side by side.
double deltaE(QRgb a, QRgb b)
{
    if (a == b)
        return 0;
    const std::array<double, 3> p = lab(a), q = lab(b);
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

constexpr double noticeable = 2.3;

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void theSetHasExactlyTheExpectedNames();
    void everyPictureDecodesAndFillsItsBox_data();
    void everyPictureDecodesAndFillsItsBox();

    void everyPictureLooksAsDrawn_data();
    void everyPictureLooksAsDrawn();
    void theSetIsSmall();

    void exerciseShowsFaktorRowsOfReiheCounters_data();
    void exerciseShowsFaktorRowsOfReiheCounters();
    void swappedFactorsGiveDifferentPictures();
    void rewardShowsItsNumberOfStars_data();
    void rewardShowsItsNumberOfStars();

    void iconHasItsSizeOnAClearGround_data();
    void iconHasItsSizeOnAClearGround();
    void scalableIconLooksLikeTheLargestOne();
    void windowsIconHoldsEachSizeAsDrawn_data();
    void windowsIconHoldsEachSizeAsDrawn();

    void generatorDrawsTheSameBytesEveryRun();
    void generatorFailsWithOneLine_data();
    void generatorFailsWithOneLine();

private:
    // The pictures as drawn, 24 bits a pixel, drawn by the generator the
    // first time they are asked for; an empty string if it failed.
    QString drawnFolder();

    QTemporaryDir m_drawn;
    bool m_drawnTried = false;
    QByteArray m_drawnErrors;
};

QString TestPictures::drawnFolder()
{
    if (!m_drawnTried) {
        m_drawnTried = true;
        const Run run = runGenerator({ QStringLiteral("--as-drawn"), m_drawn.path() });
        if (run.exitCode != 0)
            m_drawnErrors = "the generator failed: " + run.errors;
    }
    return m_drawn.isValid() && m_drawnErrors.isEmpty() ? m_drawn.path() : QString();
}

void TestPictures::initTestCase()
{
    QVERIFY2(QFileInfo(builtPicturesDir()).isDir(), qPrintable(builtPicturesDir()));
    QVERIFY2(QFileInfo(generatorPath()).isExecutable(), qPrintable(generatorPath()));
}

void TestPictures::theSetHasExactlyTheExpectedNames()
{
    const QStringList expected = sorted(expectedNames());
    QCOMPARE(expected.size(), 97);

    QStringList present
        = QDir(builtPicturesDir())
              .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QVERIFY(present.removeOne(QStringLiteral(".generated")));
    QCOMPARE(sorted(present), expected);

    QStringList catalogue = Bildkatalog::alleBilder();
    QCOMPARE(catalogue.removeDuplicates(), 0);
    QCOMPARE(sorted(catalogue), expected);
}

void TestPictures::everyPictureDecodesAndFillsItsBox_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : expectedNames())
        QTest::newRow(qPrintable(name)) << name;
}

// Drawn to fill its box exactly: the window crops anything larger.
void TestPictures::everyPictureDecodesAndFillsItsBox()
{
    QFETCH(QString, name);
    QImage strict;
    try {
        strict = BitmapFile::read(picturePath(name));
    } catch (const PictureError &error) {
        QFAIL(qPrintable(error.message()));
    }
    QCOMPARE(strict.size(), boxFor(name));

    const QImage plain(picturePath(name));
    QVERIFY(!plain.isNull());
    QCOMPARE(plain.size(), boxFor(name));
}

void TestPictures::everyPictureLooksAsDrawn_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : expectedNames())
        QTest::newRow(qPrintable(name)) << name;
}

// Each picture is written with a palette of its own, which the eye must not
// tell from the picture as drawn.
void TestPictures::everyPictureLooksAsDrawn()
{
    QFETCH(QString, name);
    QFile file(picturePath(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.read(54);
    QVERIFY(bytes.size() == 54);
    const int bits = qFromLittleEndian<quint16>(bytes.constData() + 28);
    QVERIFY2(bits == 4 || bits == 8, qPrintable(QStringLiteral("%1 bits a pixel").arg(bits)));

    const QString folder = drawnFolder();
    QVERIFY2(!folder.isEmpty(), m_drawnErrors.constData());
    const QImage written = load(name).convertToFormat(QImage::Format_RGB32);
    const QImage drawn = QImage(QDir(folder).filePath(name), "BMP").convertToFormat(QImage::Format_RGB32);
    QVERIFY(!written.isNull() && !drawn.isNull());
    QCOMPARE(written.size(), drawn.size());
    double sum = 0;
    double most = 0;
    qint64 seen = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const double difference = deltaE(written.pixel(x, y), drawn.pixel(x, y));
            sum += difference;
            most = std::max(most, difference);
            seen += difference > noticeable;
        }
    const qint64 pixels = qint64(drawn.width()) * drawn.height();
    const QString figures = QStringLiteral("mean %1, %2 % noticeable, most %3")
                                .arg(sum / pixels, 0, 'f', 3)
                                .arg(100.0 * seen / pixels, 0, 'f', 3)
                                .arg(most, 0, 'f', 2);
    // On the whole far below what an eye notices (the set has at most 0.13);
    // the shades it notices only in a few pixels (at most 0.7 % in the set),
    // and those are the blended pixels along edges, too small to be seen one
    // by one, so that even the largest difference there (12 in the set) is
    // a shade of the blend between two colours, not a colour of its own.
    QVERIFY2(sum / pixels < 0.5, qPrintable(figures));
    QVERIFY2(seen * 50 <= pixels, qPrintable(figures));
    QVERIFY2(most <= 15, qPrintable(figures));
}

// The whole set, as installed in blocks of 4 KiB, in 5 MB or less.
void TestPictures::theSetIsSmall()
{
    constexpr qint64 block = 4096;
    qint64 installed = 0;
    for (const QString &name : expectedNames())
        installed += (QFileInfo(picturePath(name)).size() + block - 1) / block * block;
    QVERIFY2(installed <= 5'000'000, qPrintable(QStringLiteral("%1 bytes").arg(installed)));
}

void TestPictures::exerciseShowsFaktorRowsOfReiheCounters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("reihe");
    QTest::addColumn<int>("faktor");
    QTest::newRow("00_re") << QStringLiteral("00_re.bmp") << 0 << 0;
    for (int reihe = 2; reihe <= 10; ++reihe) {
        for (int faktor = 1; faktor <= 10; ++faktor) {
            const QString name = QStringLiteral("1x1_%1_%2.bmp").arg(reihe).arg(faktor);
            QTest::newRow(qPrintable(name)) << name << reihe << faktor;
        }
    }
}

void TestPictures::exerciseShowsFaktorRowsOfReiheCounters()
{
    QFETCH(QString, name);
    QFETCH(int, reihe);
    QFETCH(int, faktor);
    const QImage picture = load(name);
    QVERIFY(!picture.isNull());

    const std::vector<Blob> counters = blobs(picture, isCounter);
    QCOMPARE(int(counters.size()), reihe * faktor);
    QCOMPARE(rowCounts(counters), QList<int>(faktor, reihe));
}

void TestPictures::swappedFactorsGiveDifferentPictures()
{
    for (int reihe = 2; reihe <= 10; ++reihe) {
        for (int faktor = reihe + 1; faktor <= 10; ++faktor) {
            const QImage one = load(QStringLiteral("1x1_%1_%2.bmp").arg(reihe).arg(faktor));
            const QImage other = load(QStringLiteral("1x1_%1_%2.bmp").arg(faktor).arg(reihe));
            QVERIFY(!one.isNull() && !other.isNull());
            QVERIFY2(one != other, qPrintable(QStringLiteral("%1 x %2").arg(reihe).arg(faktor)));
        }
    }
}

void TestPictures::rewardShowsItsNumberOfStars_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("stars");
    for (int stars = 5; stars <= 25; stars += 5) {
        const QString name = QStringLiteral("bilder_richtige_%1.bmp").arg(stars, 2, 10, QLatin1Char('0'));
        QTest::newRow(qPrintable(name)) << name << stars;
    }
}

void TestPictures::rewardShowsItsNumberOfStars()
{
    QFETCH(QString, name);
    QFETCH(int, stars);
    const QImage picture = load(name);
    QVERIFY(!picture.isNull());
    QCOMPARE(int(blobs(picture, isStar).size()), stars);
}

void TestPictures::iconHasItsSizeOnAClearGround_data()
{
    QTest::addColumn<int>("side");
    for (const int side : { 16, 22, 24, 32, 48, 64, 128, 256 })
        QTest::addRow("%dx%d", side, side) << side;
}

// Square, with corners a panel's colour shows through, and the tray opaque.
void TestPictures::iconHasItsSizeOnAClearGround()
{
    QFETCH(int, side);
    const QString path = builtIcon(QStringLiteral("%1x%1").arg(side), QStringLiteral("png"));
    QImage icon(path, "PNG");
    QVERIFY2(!icon.isNull(), qPrintable(path));
    QCOMPARE(icon.size(), QSize(side, side));
    icon = icon.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(icon.pixel(side - 1, side - 1)), 0);
    QCOMPARE(qAlpha(icon.pixel(side / 2, side / 2)), 255);
}

void TestPictures::windowsIconHoldsEachSizeAsDrawn_data()
{
    QTest::addColumn<int>("side");
    for (const int side : { 16, 24, 32, 48, 64, 128, 256 })
        QTest::addRow("%dx%d", side, side) << side;
}

// Windows finds a size through the file's directory, and takes the largest
// only as a PNG; every image must be the hicolor icon of its size, pixel for
// pixel.
void TestPictures::windowsIconHoldsEachSizeAsDrawn()
{
    QFETCH(int, side);
    const QString path
        = QDir::cleanPath(builtPicturesDir() + QStringLiteral("/../icons/example.quorbel.Quorbel.ico"));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray bytes = file.readAll();
    const auto word = [&](qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    const auto dword = [&](qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    QVERIFY(bytes.size() >= 6);
    QCOMPARE(word(0), quint16(0));
    QCOMPARE(word(2), quint16(1));
    const int count = word(4);
    QVERIFY(bytes.size() >= 6 + 16 * count);

    int index = -1;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 6 + 16 * i;
        const int width = quint8(bytes.at(entry)) ? quint8(bytes.at(entry)) : 256;
        const int height = quint8(bytes.at(entry + 1)) ? quint8(bytes.at(entry + 1)) : 256;
        QCOMPARE(height, width);
        if (width != side)
            continue;
        QVERIFY2(index < 0, "the size is in the icon twice");
        index = i;
        QCOMPARE(word(entry + 6), quint16(32));
        const quint32 size = dword(entry + 8), offset = dword(entry + 12);
        QVERIFY(offset >= quint32(6 + 16 * count) && offset + size <= quint32(bytes.size()));
        const QByteArray image = bytes.mid(offset, size);
        if (side == 256) {
            QVERIFY2(image.startsWith("\x89PNG\r\n\x1a\n"), "the 256-pixel image is no PNG");
        } else {
            QCOMPARE(qFromLittleEndian<quint32>(image.constData()), quint32(40));
            QCOMPARE(qFromLittleEndian<qint32>(image.constData() + 4), side);
            QCOMPARE(qFromLittleEndian<qint32>(image.constData() + 8), 2 * side);
            const int maskStride = (side + 31) / 32 * 4;
            QCOMPARE(size, quint32(40 + side * side * 4 + side * maskStride));
        }
    }
    QVERIFY2(index >= 0, "the size is not in the icon");

    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "ico");
    QVERIFY2(reader.jumpToImage(index), qPrintable(reader.errorString()));
    QImage fromIco = reader.read();
    QVERIFY2(!fromIco.isNull(), qPrintable(reader.errorString()));
    // Qt's icon reader premultiplies; so is the PNG compared, for the same
    // rounding of faint pixels.
    const QImage png = QImage(builtIcon(QStringLiteral("%1x%1").arg(side), QStringLiteral("png")), "PNG")
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    fromIco = fromIco.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(fromIco.size(), png.size());
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const QRgb drawn = png.pixel(x, y), read = fromIco.pixel(x, y);
            if (read != drawn)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, drawn %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(read, 8, 16)
                                     .arg(drawn, 8, 16)));
        }
}

void TestPictures::scalableIconLooksLikeTheLargestOne()
{
    QSvgRenderer svg(builtIcon(QStringLiteral("scalable"), QStringLiteral("svg")));
    QVERIFY(svg.isValid());
    QCOMPARE(svg.defaultSize(), QSize(256, 256));
    QImage drawn(256, 256, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    svg.render(&painter);
    painter.end();

    const QImage png = QImage(builtIcon(QStringLiteral("256x256"), QStringLiteral("png")), "PNG")
                           .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(png.size(), drawn.size());
    // The two renderings may differ only at antialiased edges.
    int differing = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const QRgb a = drawn.pixel(x, y), b = png.pixel(x, y);
            const int most = std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b)) });
            differing += most > 48;
        }
    QVERIFY2(differing < 256 * 256 / 100, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
}

void TestPictures::generatorDrawsTheSameBytesEveryRun()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    // Folders that do not exist yet: the generator makes them. The second run
    // has no locale at all, which must not change a byte.
    const QString first = scratch.filePath(QStringLiteral("first/bilder"));
    const QString second = scratch.filePath(QStringLiteral("second/bilder"));
    QCOMPARE(runGenerator({ first }).exitCode, 0);
    QCOMPARE(runGenerator({ second }, QStringLiteral("no locale")).exitCode, 0);

    const QMap<QString, QByteArray> once = contents(first);
    QCOMPARE(sorted(once.keys()), sorted(expectedNames()));
    QVERIFY(once == contents(second));

    QMap<QString, QByteArray> built = contents(builtPicturesDir());
    built.remove(QStringLiteral(".generated"));
    QVERIFY(once == built);
}

void TestPictures::generatorFailsWithOneLine_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("mentioned");
    struct Case {
        const char *name;
        QString setup;
        QStringList arguments;
        QString mentioned;
    };
    const Case cases[] = {
        { "no folder given", QString(), {}, QStringLiteral("usage") },
        { "two folders given", QString(), { QStringLiteral("a"), QStringLiteral("b") }, QStringLiteral("usage") },
        { "icons without a name", QString(), { QStringLiteral("--icons"), QStringLiteral("a") },
            QStringLiteral("usage") },
        { "pictures as drawn without a folder", QString(), { QStringLiteral("--as-drawn") },
            QStringLiteral("usage") },
        { "folder inside a plain file", QStringLiteral("plain file"), { QStringLiteral("%1/plain/bilder") },
            QStringLiteral("%1/plain/bilder") },
        { "folder in the way of a picture", QStringLiteral("folder named 00_re.bmp"),
            { QStringLiteral("%1/bilder") }, QStringLiteral("00_re.bmp") },
    };
    // A build may run the generator with no locale at all (an empty
    // environment, as CI gives it), in the plain C locale, or in a UTF-8 one;
    // in each, its one line must be all it says.
    for (const char *locale : { "no locale", "C", "C.UTF-8" })
        for (const Case &c : cases)
            QTest::addRow("%s, %s", c.name, locale)
                << QString::fromLatin1(locale) << c.setup << c.arguments << c.mentioned;
}

void TestPictures::generatorFailsWithOneLine()
{
    QFETCH(QString, locale);
    QFETCH(QString, setup);
    QFETCH(QStringList, arguments);
    QFETCH(QString, mentioned);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    if (setup == QLatin1String("plain file")) {
        QFile plain(scratch.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
    } else if (setup == QLatin1String("folder named 00_re.bmp")) {
        QVERIFY(QDir(scratch.path()).mkpath(QStringLiteral("bilder/00_re.bmp")));
    }
    for (QString &argument : arguments)
        argument.replace(QLatin1String("%1"), scratch.path());
    mentioned.replace(QLatin1String("%1"), scratch.path());

    const Run run = runGenerator(arguments, locale);
    QVERIFY(run.exitCode > 0);
    QVERIFY2(run.errors.endsWith('\n') && run.errors.count('\n') == 1, run.errors.constData());
    QVERIFY2(QString::fromLocal8Bit(run.errors).contains(mentioned), run.errors.constData());
}

QUORBEL_TEST_MAIN(TestPictures)
#include "tst_pictures.moc"
