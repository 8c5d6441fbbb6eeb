// The main window on a scaled screen (QT_SCALE_FACTOR): its place, labels,
// footer and pictures grow together.
#include "DrillFixture.h"

#include "practice/Bildkatalog.h"
#include "widgets/WindowPlacement.h"

#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

// The part of a label's image that differs from its background, the top-left pixel.
QRect inkBounds(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb background = rgb.pixel(0, 0);
    QRect bounds;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (rgb.pixel(x, y) != background)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

// Run with QT_SCALE_FACTOR above 1: the window, its fonts and its pictures
// must grow together.
class TestHighDpi : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowAtItsPlaceInDeviceIndependentPixels();
    void labelsWholeAndApart_data();
    void labelsWholeAndApart();
    void footerOnOneLine();
    void pictureFillsItsBoxSmoothly();
};

void TestHighDpi::initTestCase()
{
    QVERIFY2(qApp->devicePixelRatio() > 1, "run this test with QT_SCALE_FACTOR above 1");
}

void TestHighDpi::windowAtItsPlaceInDeviceIndependentPixels()
{
    const QRect designed(871, 200, 603, 670);
    Drill drill;
    const QRect area = drill.form.screen()->availableGeometry();
    // The test's 1600 x 1000 screen is too small for the design at these scales.
    QVERIFY(!area.contains(designed));
    QTRY_COMPARE_WITH_TIMEOUT(
        drill.form.frameGeometry(), QRect(fittedPosition(designed, area), designed.size()), waitLimit());
    QVERIFY(area.contains(drill.form.frameGeometry().topLeft()));
}

void TestHighDpi::labelsWholeAndApart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("neighbours");

    QTest::newRow("Lb3") << "Lb3" << QStringList { "Lb4", "Image2", "Label1" };
    QTest::newRow("Lb4") << "Lb4" << QStringList { "Lb3", "Lb5", "Label1" };
    QTest::newRow("Lb5") << "Lb5" << QStringList { "Lb4", "Lb6", "BtStop" };
    QTest::newRow("Lb6") << "Lb6" << QStringList { "Lb5", "Edit1" };
    QTest::newRow("Label1") << "Label1" << QStringList { "Edit2", "BtStop", "Lb3", "Lb4" };
    QTest::newRow("Label3") << "Label3" << QStringList { "Edit2", "BtStop" };
}

// Each label of the exercise screen has room for its whole caption and keeps
// clear of the controls beside it.
void TestHighDpi::labelsWholeAndApart()
{
    QFETCH(QString, name);
    QFETCH(QStringList, neighbours);

    Drill drill;
    drill.clickStart();
    VERIFY_SCREEN(drill, Screen::Exercise);
    auto *label = drill.form.findChild<QLabel *>(name);
    QVERIFY(label);
    QVERIFY2(label->size().expandedTo(label->sizeHint()) == label->size(), qPrintable(name));

    // The caption drawn with room to spare must lie within the label.
    QLabel free(label->text());
    free.setFont(label->font());
    free.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    free.resize(label->size() + QSize(40, 40));
    const qreal ratio = qApp->devicePixelRatio();
    const QRect ink = inkBounds(free.grab().toImage());
    QVERIFY(!ink.isEmpty());
    QVERIFY2(QRect(QPoint(0, 0), label->size() * ratio).contains(ink),
        qPrintable(u"%1 is %2 x %3, its caption needs %4 x %5 at %6"_s.arg(name)
                       .arg(label->width())
                       .arg(label->height())
                       .arg(ink.right() / ratio)
                       .arg(ink.bottom() / ratio)
                       .arg(ratio)));
    // The label itself shows as much of it; drawn at another height in the
    // label, its edges may round a pixel differently.
    const QSize shown = inkBounds(label->grab().toImage()).size();
    QVERIFY2(qAbs(shown.width() - ink.width()) <= 1 && qAbs(shown.height() - ink.height()) <= 1,
        qPrintable(u"%1 shows %2 x %3 of %4 x %5"_s.arg(name)
                       .arg(shown.width())
                       .arg(shown.height())
                       .arg(ink.width())
                       .arg(ink.height())));

    for (const QString &other : neighbours) {
        auto *neighbour = drill.form.findChild<QWidget *>(other);
        QVERIFY(neighbour);
        // The design lets Lb4's top touch Image2's bottom row; only captions may not meet.
        QVERIFY2(
            !label->geometry().intersects(neighbour->geometry()), qPrintable(name + u" meets "_s + other));
    }
}

void TestHighDpi::footerOnOneLine()
{
    Drill drill;
    auto *footer = drill.form.findChild<QLabel *>("Label3");
    QVERIFY(!footer->wordWrap());
    QVERIFY(footer->height() < 2 * footer->fontMetrics().lineSpacing());
    QVERIFY(footer->geometry().right() < drill.form.width());
}

// The picture covers the box as it does unscaled, enlarged smoothly: the
// enlargement has shades between neighbouring pixels that the file does not.
void TestHighDpi::pictureFillsItsBoxSmoothly()
{
    PictureFolder folder;
    PictureBox box;
    box.setCentered(true);
    box.resize(400, 220);
    box.loadFromFile(PictureFolder::programPath(Bildkatalog::startBild()));
    const QImage picture = box.picture().convertToFormat(QImage::Format_RGB32);

    const QImage shown = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = qApp->devicePixelRatio();
    QCOMPARE(shown.size(), box.size() * ratio);
    const QRect covered(QPointF(((box.width() - picture.width()) / 2) * ratio,
                            ((box.height() - picture.height()) / 2) * ratio)
                            .toPoint(),
        picture.size() * ratio);

    const QImage back
        = shown.copy(covered).scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    qint64 difference = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            difference += qAbs(qGray(back.pixel(x, y)) - qGray(picture.pixel(x, y)));
            colours << picture.pixel(x, y);
        }
    QVERIFY2(difference < qint64(picture.width()) * picture.height() * 4,
        qPrintable(u"mean difference %1"_s.arg(double(difference) / (picture.width() * picture.height()))));

    qint64 newShades = 0;
    for (int y = covered.top(); y <= covered.bottom(); ++y)
        for (int x = covered.left(); x <= covered.right(); ++x)
            newShades += !colours.contains(shown.pixel(x, y));
    QVERIFY2(newShades > qint64(covered.width()) * covered.height() / 100,
        qPrintable(u"only %1 new shades: enlarged blocky"_s.arg(newShades)));
}

QUORBEL_TEST_MAIN(TestHighDpi)
#include "tst_highdpi.moc"
