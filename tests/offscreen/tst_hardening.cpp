// Broken pictures, file-system traps in their place and a bilder/ folder that
// goes and comes back: the loader refuses what it cannot show and the drill goes
// on; sound pictures load with their colours.
#include "BrokenBitmaps.h"
#include "DrillFixture.h"

#include "practice/Bildkatalog.h"
#include "widgets/BitmapFile.h"


#include "FileTraps.h"

using namespace Qt::StringLiterals;

using namespace UnitMainQuorbel;

namespace {

// The moments at which brokenPicture lets a broken file be read. The test table carries a role as
// an int, and brokenPicture casts it back.
enum class Role { Start, Exercise, Reward };

// The files a role reads: the start picture, every exercise picture of
// table 2 (so that whichever factor is drawn hits one), or the first reward.
QStringList filesFor(Role role)
{
    switch (role) {
    case Role::Start:
        return { Bildkatalog::startBild() };
    case Role::Exercise: {
        // Eleven names in all: this one and those for the factors 1 to 10.
        QStringList names { Bildkatalog::nullBild() };
        for (int f = 1; f <= 10; ++f)
            names << Bildkatalog::uebungsBild(2, f);
        return names;
    }
    // The argument is the count of right answers: brokenPicture reaches this reward with its
    // fifth.
    case Role::Reward:
        return { Bildkatalog::belohnungsBild(5) };
    }
    // The switch covers each Role, so only a value cast from some other int gets here. Callers use
    // names.first(), which needs a list that is not empty.
    return {};
}

// Puts a broken thing under a picture's name: bytes, or one of the file
// system's traps.
void spoil(PictureFolder &folder, const QString &name, const QString &trap, const QByteArray &bytes)
{
    // The sound picture goes first, so that the name is free for what replaces it.
    folder.remove(name);
    // An empty trap name selects the bytes, which may then be empty themselves. A trap that cannot
    // be made ends the program, since the row would otherwise test a missing file under the trap's
    // name.
    if (trap.isEmpty())
        folder.write(name, bytes);
    else if (!makeFileTrap(folder.file(name), trap))
        qFatal("cannot make the %s %s", qPrintable(trap), qPrintable(folder.file(name)));
}

} // namespace

class TestHardening : public QObject {
    Q_OBJECT

private slots:
    void soundRunLengthPicturesLoad();
    void soundPictureColours_data();
    void soundPictureColours();
    void brokenPicture_data();
    void brokenPicture();
    void folderGoneAndBack();
};

void TestHardening::soundRunLengthPicturesLoad()
{
    // The checks that refuse broken run-length data must let sound data through.
    const QImage image = BitmapFile::decode(BrokenBitmaps::wholeRle8(), u"rle8.bmp"_s);
    QCOMPARE(image.size(), QSize(4, 4));
    // Unequal sides, so that swapped width and height would show.
    QCOMPARE(BitmapFile::decode(BrokenBitmaps::wholeBitmap(5, 3), u"rgb.bmp"_s).size(), QSize(5, 3));
}

void TestHardening::soundPictureColours_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    // Row by row from the top, size.width() entries to a row.
    QTest::addColumn<QList<QRgb>>("pixels");
    for (const BrokenBitmaps::SoundCase &sound : BrokenBitmaps::soundCases())
        QTest::addRow("%s", sound.name) << sound.bytes << sound.size << sound.pixels;
}

void TestHardening::soundPictureColours()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QList<QRgb>, pixels);

    // What the box draws, not only what the loader returns: drawing an index
    // without a colour reads past the colour table.
    PictureFolder folder;
    folder.write(u"seltsam.bmp"_s, bytes);
    PictureBox box;
    // With the box exactly as large as the picture, pixel x,y of the drawing is pixel x,y of the
    // picture.
    box.resize(size);
    try {
        box.loadFromFile(folder.file(u"seltsam.bmp"_s));
    } catch (const PictureError &error) {
        QFAIL(qPrintable(error.message()));
    }
    QCOMPARE(box.picture().size(), size);
    QImage drawn(size, QImage::Format_RGB32);
    // A new QImage has undefined contents; the fill gives pixels the box leaves unpainted a known
    // colour.
    drawn.fill(Qt::gray);
    box.render(&drawn);

    const QImage loaded = box.picture();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Only images of up to 8 bits a pixel have indices. This check comes before pixel(),
            // which looks the index up in the colour table: with 2 colours, only 0 and 1 pass.
            if (loaded.depth() <= 8)
                QVERIFY2(loaded.pixelIndex(x, y) < loaded.colorCount(),
                    qPrintable(QStringLiteral("index %1 at %2,%3 has no colour")
                                   .arg(loaded.pixelIndex(x, y))
                                   .arg(x)
                                   .arg(y)));
            // In a picture 4 pixels wide, x = 2, y = 1 is entry 1 * 4 + 2 = 6.
            const QRgb expected = pixels[y * size.width() + x];
            const auto where = QStringLiteral("at %1,%2").arg(x).arg(y);
            // Both sides carry the position, so a failure reads like "#ff0000 at 2,1". name()
            // leaves out alpha, so only red, green and blue count.
            QCOMPARE(
                QColor(loaded.pixel(x, y)).name() + u' ' + where, QColor(expected).name() + u' ' + where);
            QCOMPARE(QColor(drawn.pixel(x, y)).name() + u' ' + where, QColor(expected).name() + u' ' + where);
        }
    }
}

void TestHardening::brokenPicture_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("trap");
    QTest::addColumn<QByteArray>("bytes");

    const QList<std::pair<Role, const char *>> roles
        = { { Role::Start, "start" }, { Role::Exercise, "exercise" }, { Role::Reward, "reward" } };
    for (const auto &[role, roleName] : roles) {
        // Each role meets each broken file and each trap; the role's name in front keeps the row
        // names apart.
        for (const BrokenBitmaps::Case &broken : BrokenBitmaps::cases())
            QTest::addRow("%s: %s", roleName, broken.name) << int(role) << QString() << broken.bytes;
        for (const FileTrap &trap : fileTraps())
            QTest::addRow("%s: %s", roleName, qPrintable(trap.name)) << int(role) << trap.name << QByteArray();
    }
}

void TestHardening::brokenPicture()
{
    QFETCH(int, role);
    QFETCH(QString, trap);
    QFETCH(QByteArray, bytes);
    const Role spoiled = Role(role);
    const QStringList names = filesFor(spoiled);

    if (spoiled == Role::Start) {
        // The start picture is read while the Drill is being built, so it must be spoiled from the
        // callback; afterwards would be too late.
        Drill drill([&](PictureFolder &folder) { spoil(folder, names.first(), trap, bytes); });
        QCOMPARE(drill.errors.messages.size(), 1);
        QVERIFY2(drill.errors.messages.first().contains(PictureFolder::programPath(names.first())),
            qPrintable(drill.errors.messages.first()));
        // No picture was shown before, so the box stays empty, unlike the reward below, which has
        // a predecessor to keep.
        QVERIFY(drill.image1->picture().isNull());
        VERIFY_SCREEN(drill, Screen::Start);
        drill.clickStart();
        VERIFY_SCREEN(drill, Screen::Exercise);
        QCOMPARE(drill.errors.messages.size(), 1);
    } else if (spoiled == Role::Exercise) {
        Drill drill;
        // Exercise pictures are read only when an exercise appears, so spoiling them between
        // construction and the click on Start is early enough.
        for (const QString &name : names)
            spoil(drill.folder, name, trap, bytes);
        drill.clickStart();
        QCOMPARE(drill.errors.messages.size(), 1);
        QVERIFY2(drill.errors.messages.first().contains(bild_tabelle[2][bild_nr]),
            qPrintable(drill.errors.messages.first()));
        QVERIFY(drill.image2->picture().isNull());
        VERIFY_SCREEN(drill, Screen::Exercise);
        QCOMPARE(drill.lb3->text(), QString::number(bild_nr));
        // The answer brings up another exercise whose picture is broken too, so the messages are
        // not counted again after it.
        drill.answer(drill.rightAnswer());
        QCOMPARE(richtige, 1);
    } else {
        Drill drill;
        spoil(drill.folder, names.first(), trap, bytes);
        // Rewards appear in the same box as the start picture, so a reward that fails to load must
        // leave this one standing.
        const QImage startPicture = drill.image1->picture();
        drill.clickStart();
        for (int i = 0; i < 4; ++i)
            drill.answer(drill.rightAnswer());
        // Four right answers never touch the reward's file; the fifth reads it and reports once.
        QVERIFY(drill.errors.messages.isEmpty());
        drill.answer(drill.rightAnswer());
        QCOMPARE(drill.errors.messages.size(), 1);
        QVERIFY2(drill.errors.messages.first().contains(PictureFolder::programPath(names.first())),
            qPrintable(drill.errors.messages.first()));
        QCOMPARE(drill.image1->picture(), startPicture);
        VERIFY_SCREEN(drill, Screen::Reward);
        QCOMPARE(richtige, 5);
    }
}

// Each failed load adds exactly one message, so the running total shows which steps read a file: 2
// after the fourth answer, 3 at the reward, 4 at the next exercise, 5 at Stop.
void TestHardening::folderGoneAndBack()
{
    Drill drill;
    // Taken once the Drill exists, because the bilder folder it uses lies in the current
    // directory.
    QDir work(QDir::currentPath());
    drill.clickStart();
    drill.answer(drill.rightAnswer());
    drill.answer(drill.rightAnswer());
    // The third exercise's picture, the last one read before the folder goes.
    const QImage lastShown = drill.image2->picture();
    QVERIFY(!lastShown.isNull());
    QVERIFY(drill.errors.messages.isEmpty());

    QVERIFY(work.rename(u"bilder"_s, u"bilder.weg"_s));
    // The answer itself needs no file; the exercise that follows does, and its failed load keeps
    // the old picture while the caption moves on to the new factor.
    for (int count = 3; count <= 4; ++count) {
        drill.answer(drill.rightAnswer());
        QCOMPARE(richtige, count);
        QCOMPARE(drill.lb3->text(), QString::number(bild_nr));
        QCOMPARE(drill.image2->picture(), lastShown);
        VERIFY_SCREEN(drill, Screen::Exercise);
    }
    QCOMPARE(drill.errors.messages.size(), 2);
    drill.answer(drill.rightAnswer()); // the first reward, without its picture
    VERIFY_SCREEN(drill, Screen::Reward);
    QCOMPARE(drill.errors.messages.size(), 3);
    drill.clickStart();
    QCOMPARE(drill.errors.messages.size(), 4);
    QVERIFY(drill.errors.messages.last().contains(bild_tabelle[2][bild_nr]));

    QVERIFY(work.rename(u"bilder.weg"_s, u"bilder"_s));
    // The sixth answer loads the seventh exercise from the restored folder: the total stays at 4
    // and the box matches the file again.
    drill.answer(drill.rightAnswer());
    QCOMPARE(richtige, 6);
    QCOMPARE(drill.errors.messages.size(), 4);
    QCOMPARE(drill.image2->picture(), QImage(bild_tabelle[2][bild_nr]));

    // Stop while the folder is gone, then once it is back.
    QVERIFY(work.rename(u"bilder"_s, u"bilder.weg"_s));
    // Going back to the start screen reads the start picture again, hence the fifth message; the
    // count of right answers is reset regardless.
    drill.clickStop();
    VERIFY_SCREEN(drill, Screen::Start);
    QCOMPARE(richtige, 0);
    QCOMPARE(drill.errors.messages.size(), 5);
    QVERIFY(work.rename(u"bilder.weg"_s, u"bilder"_s));
    // A fresh start and stop reads an exercise picture and the start picture, both present again,
    // so the total stays at 5.
    drill.clickStart();
    drill.clickStop();
    QCOMPARE(drill.errors.messages.size(), 5);
    QCOMPARE(drill.image1->picture(), drill.picture(Bildkatalog::startBild()));
}

QUORBEL_TEST_MAIN(TestHardening)
#include "tst_hardening.moc"
