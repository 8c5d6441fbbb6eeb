// Many whole runs in one session: resident memory stays within 2 MiB of the first run's.
#include "DrillFixture.h"

#include "ProcessMemory.h"

using namespace Qt::StringLiterals;

using namespace UnitMainQuorbel;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

} // namespace

class TestLongUse : public QObject {
    Q_OBJECT

private slots:
    void manyWholeRuns();
};

void TestLongUse::manyWholeRuns()
{
    constexpr int runs = 200;
    Drill drill;
    qint64 afterFirst = 0;
    for (int run = 1; run <= runs; ++run) {
        drill.clickStart();
        for (int count = 1; count <= 25; ++count) {
            QTest::keyClicks(drill.edit1, drill.rightAnswer());
            QTest::keyClick(drill.edit1, Qt::Key_Return);
            // Let the events that the answer posted (repaints, show and hide)
            // be handled, as the program's event loop does between two keys.
            QCoreApplication::processEvents();
            if (count % 5 == 0 && count < 25) {
                QCOMPARE(richtige, count);
                drill.clickStart();
            }
        }
        if (!drill.visible().contains(u"BtStart"_s) || drill.stop->isVisible() || richtige != 0)
            QFAIL(qPrintable(u"run %1 did not end on the final screen"_s.arg(run)));
        if (run == 1)
            afterFirst = bytesInUse();
    }
    const qint64 afterLast = bytesInUse();
    QVERIFY(drill.errors.messages.isEmpty());
    qInfo("memory in use after the first run %lld KiB, after run %d %lld KiB", afterFirst / 1024, runs,
        afterLast / 1024);
    // Under AddressSanitizer freed memory sits in quarantine; there LeakSanitizer
    // answers for leaks at exit instead.
    if (sanitized)
        QSKIP("resident memory is not comparable under AddressSanitizer; LeakSanitizer checks at exit");
    QVERIFY(afterFirst > 0);
    QVERIFY2(afterLast - afterFirst <= 2 * 1024 * 1024,
        qPrintable(u"grew by %1 KiB"_s.arg((afterLast - afterFirst) / 1024)));
}

QUORBEL_TEST_MAIN(TestLongUse)
#include "tst_longuse.moc"
