// The version the program reports is the one its build was configured with.
#include "TestSupport.h"

#include <QCoreApplication>

// The version the program reports is the one its build was configured with.
class TestVersion : public QObject {
    Q_OBJECT

private slots:
    void applicationVersion();
};

void TestVersion::applicationVersion()
{
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(QUORBEL_CONFIGURED_VERSION));
}

QUORBEL_TEST_MAIN(TestVersion)
#include "tst_version.moc"
