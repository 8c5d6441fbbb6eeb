// The generator's BMP writer: each form must read back, with our loader and
// with Qt's reader, as the picture it was given, and the writer must choose
// the smallest form that keeps the picture's colours.
#include "TestSupport.h"

#include "pictures/BitmapWriter.h"
#include "widgets/BitmapFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QRandomGenerator>
#include <QtEndian>

#include <functional>

using namespace Qt::StringLiterals;
using BitmapWriter::Form;

Q_DECLARE_METATYPE(BitmapWriter::Form)

namespace {

using Painting = std::function<QRgb(int x, int y)>;

// `count` well spread colours, none of them alike.
QRgb colourNumber(int i, int count)
{
    return qRgb((i * 97) % 256, (i * 211 + 40) % 256, count > 1 ? i * 255 / (count - 1) : 128);
}

QImage painted(QSize size, const Painting &colourAt)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, colourAt(x, y));
    return image;
}

// Each pixel one of `count` colours, at random: literal groups everywhere.
QImage noise(QSize size, int count)
{
    QRandomGenerator random(quint32(count) * 7919u + quint32(size.width()));
    return painted(size, [&](int, int) { return colourNumber(int(random.bounded(count)), count); });
}

quint16 field16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 field32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

int bitsOf(Form form)
{
    return form == Form::Rle4 || form == Form::Indexed4 ? 4 : 8;
}

quint32 compressionOf(Form form)
{
    switch (form) {
    case Form::Rle8:
        return 1;
    case Form::Rle4:
        return 2;
    default:
        return 0;
    }
}

// The first pixel where `read` is not `drawn`, or an empty string.
QString firstDifference(const QImage &read, const QImage &drawn)
{
    if (read.size() != drawn.size())
        return u"%1x%2 read, %3x%4 drawn"_s.arg(read.width())
            .arg(read.height())
            .arg(drawn.width())
            .arg(drawn.height());
    const QImage a = read.convertToFormat(QImage::Format_RGB32);
    const QImage b = drawn.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return u"pixel %1,%2 is %3, drawn %4"_s.arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16);
    return {};
}

// Reads the bytes back both ways; an empty string when both give `drawn`.
QString readsBackAs(const QByteArray &bytes, const QImage &drawn)
{
    QImage ours;
    try {
        ours = BitmapFile::decode(bytes, u"geschrieben.bmp"_s);
    } catch (const PictureError &error) {
        return error.message();
    }
    if (const QString difference = firstDifference(ours, drawn); !difference.isEmpty())
        return u"our loader: "_s + difference;

    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "bmp");
    const QImage qts = reader.read();
    if (qts.isNull())
        return u"Qt's reader: "_s + reader.errorString();
    if (const QString difference = firstDifference(qts, drawn); !difference.isEmpty())
        return u"Qt's reader: "_s + difference;
    return {};
}

} // namespace

class TestBitmapWriter : public QObject {
    Q_OBJECT

private slots:
    void fewColoursStayExactInTheSmallestForm_data();
    void fewColoursStayExactInTheSmallestForm();
    void everyFormReadsBackAsWritten_data();
    void everyFormReadsBackAsWritten();
    void manyColoursGetAPaletteThatKeepsFlatAreas();
    void fourBitFormsRefuseMoreThanSixteenColours();
};

void TestBitmapWriter::fewColoursStayExactInTheSmallestForm_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("bits");
    QTest::addColumn<quint32>("compression");

    const auto stripes = [](int width, int count) {
        return [width, count](int x, int y) { return colourNumber((x * count / width + y) % count, count); };
    };
    QTest::addRow("one pixel") << painted({ 1, 1 }, [](int, int) { return qRgb(1, 2, 3); }) << 4 << 0u;
    QTest::addRow("one colour, rows longer than a run")
        << painted({ 600, 3 }, [](int, int) { return qRgb(250, 240, 230); }) << 4 << 2u;
    QTest::addRow("16 colours in runs, odd width") << painted({ 371, 9 }, stripes(371, 16)) << 4 << 2u;
    QTest::addRow("16 colours at random") << noise({ 33, 9 }, 16) << 4 << 0u;
    QTest::addRow("17 colours in runs") << painted({ 340, 5 }, stripes(340, 17)) << 8 << 1u;
    QTest::addRow("17 colours at random") << noise({ 31, 7 }, 17) << 8 << 0u;
    QTest::addRow("256 colours in runs") << painted({ 256 * 4, 3 }, stripes(256 * 4, 256)) << 8 << 1u;
    QTest::addRow("256 colours at random, odd width") << noise({ 301, 11 }, 256) << 8 << 0u;
}

// Each picture of at most 256 colours keeps them exactly, in the form that
// makes the smallest file of the four.
void TestBitmapWriter::fewColoursStayExactInTheSmallestForm()
{
    QFETCH(QImage, picture);
    QFETCH(int, bits);
    QFETCH(quint32, compression);

    const QByteArray written = BitmapWriter::write(picture);
    const QString fault = readsBackAs(written, picture);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(int(field16(written, 28)), bits);
    QCOMPARE(field32(written, 30), compression);

    const QImage indexed = BitmapWriter::withPalette(picture);
    for (const Form form : { Form::Rle4, Form::Indexed4, Form::Rle8, Form::Indexed8 }) {
        if (bitsOf(form) == 4 && indexed.colorCount() > 16)
            continue;
        QVERIFY2(written.size() <= BitmapWriter::encode(indexed, form).size(),
            qPrintable(u"form %1 is smaller"_s.arg(int(form))));
    }
}

void TestBitmapWriter::everyFormReadsBackAsWritten_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<Form>("form");

    struct Picture {
        const char *name;
        QImage image;
    };
    const Picture pictures[] = {
        { "one column", painted({ 1, 7 }, [](int, int y) { return colourNumber(y % 3, 3); }) },
        { "two columns", painted({ 2, 3 }, [](int x, int y) { return colourNumber((x + y) % 4, 4); }) },
        // Literal groups of odd length, which take padding, and more than 255 pixels long.
        { "noise, odd width", noise({ 523, 5 }, 16) },
        // Runs that end exactly at the row's end, and rows of one run.
        { "runs to the row's end",
            painted({ 30, 6 }, [](int x, int y) { return colourNumber(x / (5 + y), 16); }) },
        { "runs of two", painted({ 21, 4 }, [](int x, int y) { return colourNumber((x / 2 + y) % 5, 5); }) },
        // Runs of one to four between literal groups, the last one at the row's end.
        { "short runs between literal groups",
            painted({ 17, 4 },
                [](int x, int y) {
                    static const int pattern[] = { 0, 1, 2, 2, 3, 3, 3, 4, 5, 6, 7, 7, 8, 9, 9, 9, 9 };
                    return colourNumber((pattern[x] + y) % 16, 16);
                }) },
    };
    const std::pair<const char *, Form> forms[] = { { "RLE4", Form::Rle4 }, { "4 bits", Form::Indexed4 },
        { "RLE8", Form::Rle8 }, { "8 bits", Form::Indexed8 } };
    for (const Picture &picture : pictures)
        for (const auto &[name, form] : forms)
            QTest::addRow("%s, %s", picture.name, name) << picture.image << form;
}

void TestBitmapWriter::everyFormReadsBackAsWritten()
{
    QFETCH(QImage, picture);
    QFETCH(Form, form);

    const QByteArray written = BitmapWriter::encode(BitmapWriter::withPalette(picture), form);
    QCOMPARE(int(field16(written, 28)), bitsOf(form));
    QCOMPARE(field32(written, 30), compressionOf(form));
    QCOMPARE(field32(written, 2), quint32(written.size()));
    const QString fault = readsBackAs(written, picture);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// A picture of smooth shades on flat paper: the paper and the flat patch keep
// their colours exactly, and every shade comes close.
void TestBitmapWriter::manyColoursGetAPaletteThatKeepsFlatAreas()
{
    const QRgb paper = qRgb(0xE3, 0xF2, 0xFD);
    const QRgb patch = qRgb(0xFF, 0xC1, 0x07);
    const QImage picture = painted({ 200, 120 }, [&](int x, int y) {
        if (y < 40)
            return qRgb(x * 255 / 199, (y * 6) % 256, 255 - x * 255 / 199);
        return x > 150 ? patch : paper;
    });

    const QImage indexed = BitmapWriter::withPalette(picture);
    QVERIFY(indexed.colorCount() <= 256);
    int worst = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb drawn = picture.pixel(x, y);
            const QRgb kept = indexed.pixel(x, y);
            if (drawn == paper || drawn == patch)
                QCOMPARE(kept, drawn);
            worst = std::max({ worst, std::abs(qRed(kept) - qRed(drawn)),
                std::abs(qGreen(kept) - qGreen(drawn)), std::abs(qBlue(kept) - qBlue(drawn)) });
        }
    // 8000 shades in 254 entries: about 32 shades for each, a cube of about three steps a side.
    QVERIFY2(worst <= 24, qPrintable(u"a channel is %1 off"_s.arg(worst)));

    const QString fault = readsBackAs(BitmapWriter::write(picture), indexed);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestBitmapWriter::fourBitFormsRefuseMoreThanSixteenColours()
{
    const QImage indexed = BitmapWriter::withPalette(noise({ 8, 8 }, 17));
    QCOMPARE(indexed.colorCount(), 17);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, BitmapWriter::encode(indexed, Form::Rle4));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, BitmapWriter::encode(indexed, Form::Indexed4));
    QVERIFY(!BitmapWriter::encode(indexed, Form::Rle8).isEmpty());
}

QUORBEL_TEST_MAIN(TestBitmapWriter)
#include "tst_bitmapwriter.moc"
