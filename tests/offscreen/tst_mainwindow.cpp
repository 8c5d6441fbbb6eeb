// The main window as designed: title, geometry, controls, fonts and icon, its
// start screen, and a start picture that is missing, broken or replaced.
#include "FileTraps.h"
#include "TestSupport.h"

#include "licence/UnitmainLizenz.h"
#include "practice/Bildkatalog.h"
#include "practice/UnitMainQuorbel.h"
#include "widgets/BitmapFile.h"
#include "widgets/PictureBox.h"
#include "widgets/RadioGroup.h"

#include <QFontInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

using namespace UnitMainQuorbel;

namespace {

// Keeps the first two thirds, rounded down by integer division: 1000 bytes become 666. The headers
// at the front stay and still promise the full picture, so the loader gets as far as the pixel
// data before it fails, unlike with a file that is no BMP at all.
QByteArray truncated(const QByteArray &bmp)
{
    return bmp.left(bmp.size() * 2 / 3);
}

// The widgets that Tab visits, in order; the radio buttons count as their group.
QList<QWidget *> tabChain(QWidget *window)
{
    // The focus chain is a ring through the window and its descendants, so the walk starts after
    // the window and ends on reaching it again. Hidden widgets are in the ring too, which is why
    // controls that are not yet on screen still get a place.
    QList<QWidget *> chain;
    for (QWidget *w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        // TabFocus is one bit of the policy: StrongFocus contains it, while ClickFocus and NoFocus
        // do not and are left out.
        if (!(w->focusPolicy() & Qt::TabFocus))
            continue;
        // Each radio button is replaced by its parent, so a run of buttons gives the same pointer
        // again and again. Only neighbours are merged below: buttons scattered along the chain
        // would enter their group twice and upset the count of five in controls().
        QWidget *control = qobject_cast<QRadioButton *>(w) ? w->parentWidget() : w;
        if (chain.isEmpty() || chain.last() != control)
            chain << control;
    }
    return chain;
}

} // namespace

// Qt Test runs each private slot as a test function, once per row where a slot of the same name
// ending in _data fills a table. A table and its test must agree on column names and types.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again before every data row.
    void init();

    void titleAndOuterGeometry();
    void controls_data();
    void controls();
    void startScreen();
    void pictureTable();
    void controlsStayWhenResized();
    void designFontsFit();
    void labelsGrowToTheirCaptions();
    void windowsShowTheProgramIcon_data();
    void windowsShowTheProgramIcon();

    void missingStartPicture();
    void brokenPicture_data();
    void brokenPicture();
    void pictureReplacedOnDisk();
};

void TestMainWindow::init()
{
    // The drill keeps its counters outside the window object, so they would otherwise carry over
    // from one test to the next.
    resetDrillState();
}

void TestMainWindow::titleAndOuterGeometry()
{
    // The order of these three matters in every test here. The window loads its start picture
    // while it is being constructed, so the folder must be in place and the recorder listening
    // before that; destruction then runs the other way round.
    PictureFolder folder;
    ErrorRecorder errors;
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, waitLimit()));
    QCOMPARE(form.windowTitle(), QStringLiteral(" Quorbel"));
    // The frame is part of this rectangle, and the window system may place and decorate the window
    // only after it is exposed, hence the repeated comparison instead of a single one.
    QTRY_COMPARE_WITH_TIMEOUT(form.frameGeometry(), QRect(871, 200, 603, 670), waitLimit());
    QVERIFY(errors.messages.isEmpty());
}

void TestMainWindow::controls_data()
{
    // The values in each row below are streamed in exactly this column order.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("tab"); // -1: cannot take the focus
    QTest::addColumn<QString>("fontFamily");
    QTest::addColumn<int>("fontPoints");
    QTest::addColumn<bool>("bold");

    const QString sans = QStringLiteral("MS Sans Serif");
    const QString arial = QStringLiteral("Arial");
    const QString la8 = QStringLiteral("LA8");
    // clang-format off
    QTest::newRow("Image1")      << "Image1"      << "PictureBox"     << QRect(16, 280, 400, 220)  << true  << -1 << sans  << 8  << false;
    QTest::newRow("Label1")      << "Label1"      << "QLabel"         << QRect(192, 536, 68, 24)   << false << -1 << sans  << 14 << false;
    QTest::newRow("Lb3")         << "Lb3"         << "QLabel"         << QRect(128, 440, 105, 69)  << false << -1 << arial << 44 << true;
    QTest::newRow("Lb4")         << "Lb4"         << "QLabel"         << QRect(248, 424, 15, 83)   << false << -1 << la8   << 48 << true;
    QTest::newRow("Lb5")         << "Lb5"         << "QLabel"         << QRect(320, 440, 105, 69)  << false << -1 << arial << 44 << true;
    QTest::newRow("Lb6")         << "Lb6"         << "QLabel"         << QRect(432, 440, 32, 83)   << false << -1 << la8   << 48 << true;
    QTest::newRow("Label3")      << "Label3"      << "ClickableLabel" << QRect(40, 616, 345, 13)   << true  << -1 << sans  << 8  << false;
    QTest::newRow("Image2")      << "Image2"      << "PictureBox"     << QRect(128, 48, 353, 377)  << false << -1 << sans  << 8  << false;
    // Edit1 has the first place in the tab order although it is hidden on the start screen; place
    // and visibility are separate columns and are checked independently.
    QTest::newRow("Edit1")       << "Edit1"       << "KeyPressEdit"   << QRect(488, 440, 97, 77)   << false << 0  << arial << 44 << true;
    QTest::newRow("BtStart")     << "BtStart"     << "QPushButton"    << QRect(48, 544, 75, 25)    << true  << 1  << sans  << 10 << true;
    QTest::newRow("BtStop")      << "BtStop"      << "QPushButton"    << QRect(296, 544, 75, 25)   << false << 2  << sans  << 10 << true;
    QTest::newRow("Edit2")       << "Edit2"       << "QLineEdit"      << QRect(192, 560, 49, 28)   << false << 3  << sans  << 12 << true;
    // The place of the group is that of its radio buttons, which tabChain() reports as their
    // parent.
    QTest::newRow("RadioGroup1") << "RadioGroup1" << "RadioGroup"     << QRect(480, 240, 105, 185) << true  << 4  << sans  << 8  << false;
    // clang-format on
}

void TestMainWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(bool, visible);
    QFETCH(int, tab);
    QFETCH(QString, fontFamily);
    QFETCH(int, fontPoints);
    QFETCH(bool, bold);

    PictureFolder folder;
    ErrorRecorder errors;
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, waitLimit()));

    auto *control = form.findChild<QWidget *>(name);
    QVERIFY(control);
    // The geometry is relative to the parent, so the numbers in the table hold only for direct
    // children of the window.
    QCOMPARE(control->parentWidget(), &form);
    // The meta object names the actual class, so a plain QLineEdit in place of KeyPressEdit fails
    // here, although a cast to the base class would accept both.
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
    if (qobject_cast<QLabel *>(control)) {
        // A label keeps its place and grows where a substitute font needs it.
        QCOMPARE(control->pos(), geometry.topLeft());
        // Up to 4 pixels of growth are allowed, never any shrinking: Lb3, designed 105 wide, may
        // be 105 to 109.
        QVERIFY(control->width() >= geometry.width() && control->width() <= geometry.width() + 4);
        QVERIFY(control->height() >= geometry.height() && control->height() <= geometry.height() + 4);
    } else {
        QCOMPARE(control->geometry(), geometry);
    }
    // isVisible() is true only when the window itself is shown too, so this has to come after
    // show().
    QCOMPARE(control->isVisible(), visible);
    // font() returns the family that was asked for, even where another font is substituted, so
    // this passes without the design's fonts installed. The font really used is checked in
    // designFontsFit().
    QCOMPARE(control->font().family(), fontFamily);
    QCOMPARE(control->font().pointSize(), fontPoints);
    QCOMPARE(control->font().bold(), bold);

    const QList<QWidget *> chain = tabChain(&form);
    // indexOf() gives -1 for a control that is not in the chain, the same value the table uses for
    // one without focus.
    QCOMPARE(chain.indexOf(control), tab);
    if (tab < 0)
        QCOMPARE(control->focusPolicy(), Qt::NoFocus);
    // Everything that takes the focus is one of the five numbered controls.
    QCOMPARE(chain.size(), 5);
}

void TestMainWindow::startScreen()
{
    PictureFolder folder;
    ErrorRecorder errors;
    TForm1 form;
    form.show();
    // Waiting for exposure would not be enough here: focusWidget() is null until a window of the
    // program is active.
    QVERIFY(QTest::qWaitForWindowActive(&form, waitLimit()));

    auto *start = form.findChild<QPushButton *>("BtStart");
    QCOMPARE(start->text(), QStringLiteral("Start"));
    QCOMPARE(QApplication::focusWidget(), start);

    auto *group = form.findChild<RadioGroup *>("RadioGroup1");
    QCOMPARE(group->title(), QString());
    QCOMPARE(group->items(), QStringList({ "1x2", "1x3", "1x4", "1x5", "1x6", "1x7", "1x8", "1x9", "1x10" }));
    QCOMPARE(group->itemIndex(), 0);
    const QList<QRadioButton *> buttons = group->findChildren<QRadioButton *>();
    QCOMPARE(buttons.size(), 9);
    // A button's geometry is in its parent's coordinates, the same system as the group's rect(),
    // so no mapping is needed.
    for (QRadioButton *button : buttons)
        QVERIFY2(group->rect().contains(button->geometry()), qPrintable(button->text()));

    auto *image1 = form.findChild<PictureBox *>("Image1");
    QCOMPARE(image1->picture(), QImage(folder.file(Bildkatalog::startBild())));
    QVERIFY(image1->isCentered());
    QVERIFY(!form.findChild<PictureBox *>("Image2")->isCentered());
    QVERIFY(!form.findChild<QLabel *>("Label3")->text().isEmpty());
    QVERIFY(form.findChild<QLineEdit *>("Edit2")->isReadOnly());
    // grab() renders the box although it is hidden on this screen. In a box of 97 by 77 the
    // sampled pixel is at 89, 38, inside the right edge.
    const QImage answerBox = form.findChild<QLineEdit *>("Edit1")->grab().toImage();
    QCOMPARE(answerBox.pixelColor(answerBox.width() - 8, answerBox.height() / 2), QColor(Qt::yellow));

    QCOMPARE(richtige, 0);
    QCOMPARE(reihe, 0);
    QCOMPARE(bild_nr, 0);
    QCOMPARE(eingabe, 0);
    QVERIFY(errors.messages.isEmpty());
}

void TestMainWindow::pictureTable()
{
    PictureFolder folder;
    ErrorRecorder errors;
    TForm1 form;

    for (int r = 0; r <= 10; ++r) {
        for (int f = 0; f <= 10; ++f) {
            // Stays empty for rows 0 and 1, which have no pictures. From row 2 on, column 0 holds
            // the shared picture: [3][0] is 00_re.bmp, while [3][4] is 1x1_3_4.bmp.
            QString expected;
            // In the system's own spelling of a path: backslashes on Windows.
            if (r >= 2)
                expected = QDir::toNativeSeparators(f == 0 ? QStringLiteral("./bilder/00_re.bmp")
                                                           : QStringLiteral("./bilder/1x1_%1_%2.bmp").arg(r).arg(f));
            QCOMPARE(bild_tabelle[r][f], expected);
        }
    }
    // Two entries written out in full, so that a slip in the loop's own formula cannot hide. The
    // pair 2 and 3 also shows that the row comes first: swapped indices would give 1x1_3_2.bmp.
    QCOMPARE(bild_tabelle[10][10], QDir::toNativeSeparators(QStringLiteral("./bilder/1x1_10_10.bmp")));
    QCOMPARE(bild_tabelle[2][3], QDir::toNativeSeparators(QStringLiteral("./bilder/1x1_2_3.bmp")));
}

void TestMainWindow::controlsStayWhenResized()
{
    PictureFolder folder;
    ErrorRecorder errors;
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, waitLimit()));
    // Taken only after the window is on screen, because labels may grow when they are shown. The
    // object name is the key, so each direct child needs a name of its own.
    QHash<QString, QRect> before;
    for (QWidget *w : form.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        before.insert(w->objectName(), w->geometry());

    // One size is smaller than the designed window and one larger, so controls that follow the
    // edges or a layout would move in at least one of them.
    for (const QSize size : { QSize(300, 200), QSize(1200, 900) }) {
        form.resize(size);
        // The window system may apply the size later. size() leaves out the frame, unlike
        // frameGeometry(), so it can be compared with the requested size directly.
        QTRY_COMPARE_WITH_TIMEOUT(form.size(), size, waitLimit());
        for (QWidget *w : form.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QCOMPARE(w->geometry(), before.value(w->objectName()));
    }
}

void TestMainWindow::designFontsFit()
{
    PictureFolder folder;
    ErrorRecorder errors;
    TForm1 form;

    // The families of the design are missing here; each must map to Liberation Sans.
    const QList<std::pair<const char *, QString>> substitutes = {
        { "Label1", u"Liberation Sans"_s },
        { "Lb3", u"Liberation Sans"_s },
        { "Lb5", u"Liberation Sans"_s },
        { "Label3", u"Liberation Sans"_s },
        { "Lb4", u"Liberation Sans Narrow"_s },
        { "Lb6", u"Liberation Sans Narrow"_s },
    };
    // QFontInfo tells which font was really chosen, where font().family() would only repeat the
    // requested name.
    for (const auto &[name, family] : substitutes)
        QCOMPARE(QFontInfo(form.findChild<QLabel *>(name)->font()).family(), family);
    // The widest text each label shows fits its place once the label is on
    // screen: all its ink across, a whole line of the font down.
    const QList<std::pair<const char *, QString>> widest = { { "Lb3", u"10"_s }, { "Lb5", u"10"_s },
        { "Lb4", u"."_s }, { "Lb6", u"="_s }, { "Label1", u"Richtige"_s } };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, waitLimit()));
    for (const auto &[name, text] : widest) {
        auto *label = form.findChild<QLabel *>(name);
        label->show();
        // The ink rectangle is measured from the pen's starting point, so left() is negative when
        // a glyph hangs over to the left. right() is the last pixel inside: in a label 105 wide it
        // may be 104 at most.
        const QRect ink = label->fontMetrics().boundingRect(text);
        const int lineHeight = label->fontMetrics().height();
        QVERIFY2(ink.left() >= 0 && ink.right() < label->width() && lineHeight <= label->height(),
            qPrintable(QStringLiteral("%1: ink from %2 to %3, line %4, in %5x%6")
                           .arg(QLatin1String(name))
                           .arg(ink.left())
                           .arg(ink.right())
                           .arg(lineHeight)
                           .arg(label->width())
                           .arg(label->height())));
    }
    auto *footer = form.findChild<QLabel *>("Label3");
    // With word wrap the size hint could be met by breaking the line; without it, the hint is the
    // width of the whole caption on one line.
    QVERIFY(!footer->wordWrap());
    QVERIFY2(footer->sizeHint().width() <= footer->width(),
        qPrintable(QString::number(footer->sizeHint().width())));
}

void TestMainWindow::labelsGrowToTheirCaptions()
{
    PictureFolder folder;
    ErrorRecorder errors;
    TForm1 form;
    auto *count = form.findChild<QLabel *>("Label1");
    auto *dot = form.findChild<QLabel *>("Lb4");
    // Set while the label is still hidden, so the growth checked below has to happen when the
    // label is shown, not only when its text changes.
    count->setText(QStringLiteral("Richtige Antworten bis jetzt"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, waitLimit()));

    // A label the drill shows later grows to its caption when it comes on
    // screen; a caption smaller than its place leaves the designed size.
    for (QLabel *label : { count, dot })
        label->show();
    QVERIFY2(count->width() >= count->sizeHint().width(), qPrintable(QString::number(count->width())));
    // Only the width follows the longer caption; the height stays as designed.
    QCOMPARE(count->height(), 24);
    QCOMPARE(dot->size(), QSize(15, 83));
}

void TestMainWindow::windowsShowTheProgramIcon_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("TForm1") << QStringLiteral("TForm1");
    QTest::newRow("TFormLizenz") << QStringLiteral("TFormLizenz");
}

// Each window carries the icon itself, in every drawn size, so that a title
// bar or task bar that does not look at the desktop entry still shows it.
void TestMainWindow::windowsShowTheProgramIcon()
{
    QFETCH(QString, window);
    PictureFolder folder;
    std::unique_ptr<QWidget> widget;
    if (window == QLatin1String("TForm1"))
        widget = std::make_unique<TForm1>();
    else
        widget = std::make_unique<TFormLizenz>();
    const QIcon icon = widget->windowIcon();
    QVERIFY(!icon.isNull());
    const QList<QSize> expected { { 16, 16 }, { 22, 22 }, { 24, 24 }, { 32, 32 }, { 48, 48 }, { 64, 64 },
        { 128, 128 }, { 256, 256 } };
    // The order of availableSizes() is not something to rely on, so the list is sorted first.
    // Width alone is enough as a key because the expected sizes are all square.
    QList<QSize> sizes = icon.availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    QCOMPARE(sizes, expected);
    for (const QSize &size : expected) {
        const QImage image = icon.pixmap(size).toImage();
        QCOMPARE(image.size(), size);
        // The tray is opaque in the middle, the corners let the title bar through.
        QCOMPARE(qAlpha(image.pixel(size.width() / 2, size.height() / 2)), 255);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }
}

void TestMainWindow::missingStartPicture()
{
    PictureFolder folder;
    // Must happen before the window is built, since the picture is loaded in the constructor.
    folder.remove(Bildkatalog::startBild());
    ErrorRecorder errors;
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form, waitLimit()));

    QCOMPARE(errors.messages.size(), 1);
    QVERIFY2(errors.messages.first().contains(QDir::toNativeSeparators(QStringLiteral("./bilder/bild_start_1x1.bmp"))),
        qPrintable(errors.messages.first()));
    QVERIFY(errors.messages.first().contains(QStringLiteral("nicht vorhanden")));
    QCOMPARE(form.windowTitle(), QStringLiteral(" Quorbel"));

    auto *image1 = form.findChild<PictureBox *>("Image1");
    QVERIFY(image1->isVisible());
    QVERIFY(image1->picture().isNull());

    auto *start = form.findChild<QPushButton *>("BtStart");
    auto *group = form.findChild<RadioGroup *>("RadioGroup1");
    QVERIFY(start->isVisible() && start->isEnabled());
    QVERIFY(group->isVisible() && group->isEnabled());
    // The items are numbered from 0, so item5 is the sixth button, "1x7".
    auto *item = group->findChild<QRadioButton *>("item5");
    // A radio button reacts only on its indicator and caption, not across its whole width. 8
    // pixels from the left hits the indicator, where the centre of a wide button might miss.
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(8, item->height() / 2));
    QCOMPARE(group->itemIndex(), 5);
    QCOMPARE(QApplication::focusWidget(), item);
    QCOMPARE(richtige, 0);
}

void TestMainWindow::brokenPicture_data()
{
    // brokenPicture() uses kind to decide what to put in the picture's place, and looks for reason
    // as a part of the error message.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("zero bytes") << "empty"
                                << "leer";
    QTest::newRow("text named .bmp") << "text"
                                     << "kein BMP-Bild";
    // The pictures are run-length coded: the stream breaks off.
    QTest::newRow("truncated BMP") << "truncated"
                                   << "brechen ab";
    // Every trap becomes a row. Its name must differ from the three kinds above, because
    // brokenPicture() treats any other kind as a trap.
    for (const FileTrap &trap : fileTraps())
        QTest::addRow("%s", qPrintable(trap.name)) << trap.name << trap.reason;
}

void TestMainWindow::brokenPicture()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    PictureFolder folder;
    const QString name = Bildkatalog::startBild();
    const QString good = folder.file(name);
    // Read before anything is overwritten, as the truncated case is cut from these bytes.
    const QByteArray original = folder.read(name);

    // A box that already shows a picture keeps it.
    PictureBox box;
    box.loadFromFile(good);
    const QImage before = box.picture();
    QVERIFY(!before.isNull());

    if (kind == "empty")
        folder.write(name, QByteArray());
    else if (kind == "text")
        folder.write(name, "Dies ist kein Bild.\n");
    else if (kind == "truncated")
        folder.write(name, truncated(original));
    else {
        // The trap takes over the very path of the picture, so the file has to make way first.
        folder.remove(name);
        QVERIFY(makeFileTrap(good, kind));
    }

    try {
        box.loadFromFile(good);
        // Reached only if the load did not throw; QFAIL then records the failure and leaves the
        // test function.
        QFAIL("the broken picture was accepted");
    } catch (const PictureError &error) {
        QVERIFY2(error.message().contains(good), qPrintable(error.message()));
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
    // A failed load must not touch the old picture, so the box may replace it only once the new
    // one has been read completely.
    QCOMPARE(box.picture(), before);

    // The window reports it in one error box and opens without a start picture.
    ErrorRecorder errors;
    // The box threw to its caller, but the window catches the error itself and reports it. The
    // message is already there after construction, without show().
    TForm1 form;
    QCOMPARE(errors.messages.size(), 1);
    // The window names the file by the program's own path, not by the path in the test folder that
    // was handed to the box above.
    QVERIFY2(errors.messages.first().contains(PictureFolder::programPath(name)),
        qPrintable(errors.messages.first()));
    QVERIFY(form.findChild<PictureBox *>("Image1")->picture().isNull());
}

void TestMainWindow::pictureReplacedOnDisk()
{
    PictureFolder folder;
    ErrorRecorder errors;
    const QString name = Bildkatalog::startBild();

    // This window stays alive while the second one is built, so a picture shared or cached between
    // windows under the file name would show up as the old one.
    TForm1 first;
    const QImage shown = first.findChild<PictureBox *>("Image1")->picture();
    QCOMPARE(shown, QImage(folder.file(name)));

    // Another picture of the set under the start picture's name.
    const QString other = Bildkatalog::belohnungsBild(25);
    folder.write(name, folder.read(other));
    TForm1 second;
    const QImage reloaded = second.findChild<PictureBox *>("Image1")->picture();
    QCOMPARE(reloaded, QImage(folder.file(other)));
    // Makes sure that the two pictures differ at all; with equal ones the comparison above would
    // pass even without a fresh load.
    QVERIFY(reloaded != shown);
    QVERIFY(errors.messages.isEmpty());
}

QUORBEL_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
