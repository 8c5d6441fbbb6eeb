// The strict loader against Qt's own reader, on the same files.

#include "SideBySide.h"

#include "practice/Bildkatalog.h"
#include "tests/offscreen/BrokenBitmaps.h"
#include "tests/offscreen/TestSupport.h"
#include "widgets/BitmapFile.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// A picture of the size a phone camera takes, 4032 × 3024, saved by Qt as a
// 24-bit BMP the first time it is asked for. Noise keeps it from being a
// trivial picture; the decoder's work is the same for any content.
QString phonePhoto()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("foto.bmp"));
        QImage photo(4032, 3024, QImage::Format_RGB888);
        QRandomGenerator noise(11);
        for (int y = 0; y < photo.height(); ++y) {
            uchar *row = photo.scanLine(y);
            for (qsizetype i = 0; i < photo.bytesPerLine(); ++i)
                row[i] = uchar(noise.bounded(256));
        }
        if (!dir.isValid() || !photo.save(file, "BMP"))
            qFatal("cannot write the phone-sized picture");
        return file;
    }();
    return path;
}

void loadBeside(benchmark::State &state, const QString &path)
{
    SideBySide sides;
    for (auto _ : state) {
        QImage ours;
        QImage qts;
        sides.both([&] { ours = BitmapFile::read(path); },
            [&] {
                QImageReader reader(path);
                qts = reader.read();
            });
        if (ours != qts) {
            state.SkipWithError("the loader and QImageReader disagree");
            break;
        }
        sides.endIteration(state);
    }
    sides.report(state);
}

// A broken file is refused as fast as Qt's reader gives up on it: a window
// whose picture is broken opens without delay.
void refuseBeside(benchmark::State &state, const QString &path)
{
    SideBySide sides;
    for (auto _ : state) {
        bool refused = false;
        QImage qts;
        sides.both(
            [&] {
                try {
                    (void)BitmapFile::read(path);
                } catch (const PictureError &) {
                    refused = true;
                }
            },
            [&] {
                QImageReader reader(path);
                qts = reader.read();
            });
        if (!refused) {
            state.SkipWithError("the loader accepted a broken picture");
            break;
        }
        sides.endIteration(state);
    }
    sides.report(state);
}

void registerRefusals()
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("cannot make a folder for the broken pictures");
    int number = 0;
    for (const BrokenBitmaps::Case &broken : BrokenBitmaps::cases()) {
        const QString path = dir.filePath(QStringLiteral("%1.bmp").arg(++number));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(broken.bytes) != broken.bytes.size())
            qFatal("cannot write a broken picture");
        benchmark::RegisterBenchmark((std::string("PictureRefusal/") + broken.name).c_str(),
            [path](benchmark::State &state) { refuseBeside(state, path); })
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
}

void registerAll()
{
    const QString built = builtPicturesDir() + QLatin1Char('/');
    struct File {
        const char *name;
        QString path;
    };
    const File files[] {
        { "PictureLoading/exercise", built + Bildkatalog::uebungsBild(7, 8) },
        { "PictureLoading/reward", built + Bildkatalog::belohnungsBild(25) },
        { "PictureLoading/phone_photo_4032x3024", {} },
    };
    for (const File &file : files) {
        benchmark::RegisterBenchmark(file.name,
            [path = file.path](
                benchmark::State &state) { loadBeside(state, path.isEmpty() ? phonePhoto() : path); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

const int registered = (registerAll(), registerRefusals(), 0);

} // namespace
