#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <stdexcept>

// A picture that could not be loaded. The message is German, names the file
// and gives the reason.
class PictureError : public std::runtime_error {
public:
    PictureError(const QString &path, const QString &reason);

    QString message() const;
};

namespace BitmapFile {

// Limits that keep a hostile header from making us allocate or read without bound.
inline constexpr qint64 maxFileBytes = 64 * 1024 * 1024;
inline constexpr int maxSide = 10000;
inline constexpr qint64 maxPixels = 16 * 1024 * 1024;

// Reads and decodes the whole file, every time. Only regular files are read;
// a named pipe or a device is refused before it is opened.
QImage read(const QString &path);

// Checks the bytes of a BMP file and decodes them. path is only for messages.
QImage decode(const QByteArray &bytes, const QString &path);

} // namespace BitmapFile
