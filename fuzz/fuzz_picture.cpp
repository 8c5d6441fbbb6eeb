// Any bytes saved as a picture, then loaded into a picture box: it either
// shows the picture or reports the file, and never crashes or hangs. A
// picture it shows has a colour for every pixel.
#include "widgets/BitmapFile.h"
#include "widgets/PictureBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QApplication *application = nullptr;
QTemporaryDir *folder = nullptr;
PictureBox *box = nullptr;

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QApplication(*argc, *argv);
    folder = new QTemporaryDir;
    box = new PictureBox;
    box->resize(400, 220);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = folder->filePath(QStringLiteral("bild.bmp"));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }
    const QImage before = box->picture();
    try {
        box->loadFromFile(path);
        const QImage shown = box->picture();
        check(!shown.isNull());
        check(qint64(shown.width()) * shown.height() <= BitmapFile::maxPixels);
        // Qt draws an index without a colour from memory past the colour table,
        // and pixels the file left undefined show up here as such indices.
        if (shown.depth() <= 8)
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    check(shown.pixelIndex(x, y) < shown.colorCount());
        QImage canvas(box->size(), QImage::Format_RGB32);
        box->render(&canvas);
    } catch (const PictureError &error) {
        check(error.message().contains(path));
        check(box->picture() == before);
    }
    return 0;
}
