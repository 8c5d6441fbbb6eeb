// A benchmark made to fail as bench_loading fails when the loader and Qt's
// reader disagree, followed by one that passes: the suite runs it to see
// that an error in any benchmark fails the whole program.

#include "practice/Bildkatalog.h"
#include "tests/offscreen/TestSupport.h"
#include "widgets/BitmapFile.h"

#include <benchmark/benchmark.h>

#include <QImageReader>

namespace {

void loaderAgainstAnotherPicture(benchmark::State &state)
{
    const QString built = builtPicturesDir() + QLatin1Char('/');
    for (auto _ : state) {
        const QImage ours = BitmapFile::read(built + Bildkatalog::uebungsBild(7, 8));
        const QImage qts = QImageReader(built + Bildkatalog::uebungsBild(7, 9)).read();
        if (ours != qts) {
            state.SkipWithError("the loader and QImageReader disagree");
            break;
        }
    }
}

void loaderAgainstTheSamePicture(benchmark::State &state)
{
    const QString path = builtPicturesDir() + QLatin1Char('/') + Bildkatalog::uebungsBild(7, 8);
    for (auto _ : state) {
        if (BitmapFile::read(path) != QImageReader(path).read()) {
            state.SkipWithError("the loader and QImageReader disagree");
            break;
        }
    }
}

BENCHMARK(loaderAgainstAnotherPicture);
BENCHMARK(loaderAgainstTheSamePicture);

} // namespace
