/*
 * Looks at the path with stat, opens it, then looks at the open descriptor with fstat, since the
 * path may name something else by then. The descriptor is returned only if both looks find a
 * regular file. Otherwise a PictureError carries the reason, taken from knownErrors, strerror or
 * the file's mode.
 */
#include "RegularFile.h"

#include "BitmapFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const KnownError knownErrors[]
    = { { ENOENT, FileFault::Missing }, { EACCES, FileFault::NoAccess }, { EPERM, FileFault::NoAccess },
          { ENOTDIR, FileFault::NotAFolderOnThePath }, { ELOOP, FileFault::TooManyLinks } };

QString systemReason(int error)
{
    const QString known = knownReason(error, knownErrors);
    return known.isEmpty() ? QString::fromLocal8Bit(std::strerror(error)) : known;
}

QString kindReason(mode_t mode)
{
    return fileReason(S_ISDIR(mode) ? FileFault::Folder : FileFault::NotRegular);
}

} // namespace

int openRegularFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info { };
    // Look before opening: opening a pipe or a device can block or have effects.
    if (::stat(native.constData(), &info) != 0)
        throw PictureError(path, systemReason(errno));
    // stat follows symbolic links, so a link is judged by its target: one that leads to a folder
    // is refused as a folder.
    if (!S_ISREG(info.st_mode))
        throw PictureError(path, kindReason(info.st_mode));

    // O_NONBLOCK keeps a pipe swapped in after the look from blocking the open.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw PictureError(path, systemReason(errno));
    const bool looked = ::fstat(fd, &info) == 0;
    // Saved before close(), which may overwrite errno; it is used only if fstat failed.
    const int error = errno;
    if (!looked || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw PictureError(path, looked ? kindReason(info.st_mode) : systemReason(error));
    }
    // From here on the caller has to close the descriptor.
    return fd;
}
