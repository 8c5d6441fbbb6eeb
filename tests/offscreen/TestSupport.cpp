/*
 * Supplies the fixtures and time limits the tests share. Each fixture class swaps a global setting
 * in its constructor, the error reporter or the working directory, and restores it in its
 * destructor, so nested objects must end in reverse order.
 */
#include "TestSupport.h"

#include "practice/Bildkatalog.h"
#include "practice/UnitMainQuorbel.h"
#include "widgets/ErrorBox.h"

#include <QDir>
#include <QFile>

ErrorRecorder::ErrorRecorder()
    : m_previous(ErrorBox::replace([this](const QString &message) { messages << message; }))
{
}

ErrorRecorder::~ErrorRecorder()
{
    ErrorBox::replace(m_previous);
}

PictureFolder::PictureFolder()
    : m_previous(QDir::currentPath())
{
    if (!m_dir.isValid())
        qFatal("cannot create a temporary folder");
    QDir root(m_dir.path());
    root.mkdir(QStringLiteral("bilder"));
    const QDir built(builtPicturesDir());
    for (const QString &name : Bildkatalog::alleBilder()) {
        if (!QFile::copy(built.filePath(name), file(name)))
            qFatal("cannot copy %s from the built picture set", qPrintable(name));
    }
    QDir::setCurrent(m_dir.path());
}

PictureFolder::~PictureFolder()
{
    // Runs before m_dir is destroyed: Windows cannot delete a directory that is still current.
    QDir::setCurrent(m_previous);
}

QString PictureFolder::file(const QString &name) const
{
    return m_dir.path() + QStringLiteral("/bilder/") + name;
}

QString PictureFolder::programPath(const QString &name)
{
    return Bildkatalog::pfad(name);
}

void PictureFolder::remove(const QString &name)
{
    QFile::remove(file(name));
}

void PictureFolder::write(const QString &name, const QByteArray &bytes)
{
    // QFile::copy carries permissions over, so a read-only copy could not be opened for writing;
    // removing it first avoids that.
    QFile::remove(file(name));
    QFile out(file(name));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
}

QByteArray PictureFolder::read(const QString &name) const
{
    QFile in(file(name));
    if (!in.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(name));
    return in.readAll();
}

void resetDrillState()
{
    using namespace UnitMainQuorbel;
    reihe = bild_nr = richtige = eingabe = 0;
}

QString builtPicturesDir()
{
    return QStringLiteral(QUORBEL_PICTURES_DIR);
}

qint64 timeLimit(qint64 milliseconds)
{
    bool ok = false;
    const int scale = qEnvironmentVariableIntValue("QUORBEL_TEST_TIME_SCALE", &ok);
    // Unset, non-numeric or below 2 leaves the limit alone; a scale of 3 turns 5000 into 15000.
    return ok && scale > 1 ? milliseconds * scale : milliseconds;
}

int waitLimit()
{
    return int(timeLimit(5000));
}
