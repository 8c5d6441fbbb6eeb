#pragma once

#include "widgets/Application.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// Runs a QtTest class inside the program's own application object, so that
// the tests see the same fonts and the same exception backstop.
#define QUORBEL_TEST_MAIN(TestClass)                                                                         \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        Application application(argc, argv);                                                                 \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }

// Takes the place of the error box while it lives and keeps every message.
class ErrorRecorder {
public:
    ErrorRecorder();
    ~ErrorRecorder();
    ErrorRecorder(const ErrorRecorder &) = delete;
    ErrorRecorder &operator=(const ErrorRecorder &) = delete;

    QStringList messages;

private:
    std::function<void(const QString &)> m_previous;
};

// A working directory holding a fresh copy of the built picture set in
// bilder/. The previous working directory comes back when it goes.
class PictureFolder {
public:
    PictureFolder();
    ~PictureFolder();
    PictureFolder(const PictureFolder &) = delete;
    PictureFolder &operator=(const PictureFolder &) = delete;

    // The path of a picture in this folder's bilder/.
    QString file(const QString &name) const;
    // The path the program uses for it: ./bilder/name.
    static QString programPath(const QString &name);

    void remove(const QString &name);
    void write(const QString &name, const QByteArray &bytes);
    QByteArray read(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// The drill state as the program starts: all 0.
void resetDrillState();

// The built picture set, for tests that want to read it in place.
QString builtPicturesDir();

// A time limit in milliseconds, stretched by QUORBEL_TEST_TIME_SCALE, which
// CTest sets for a busy machine, and for valgrind, which makes everything about
// twenty times slower. A limit only ends a wait that would never end: what must
// be fast is measured by the benchmarks.
qint64 timeLimit(qint64 milliseconds);

// How long to wait for what comes at once on a quiet machine: a window shown
// or active, a state reached once the events are handled.
int waitLimit();
