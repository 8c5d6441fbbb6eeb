#include "RegularFile.h"

#include "BitmapFile.h"

#include <QDir>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

const KnownError knownErrors[] = { { ERROR_FILE_NOT_FOUND, FileFault::Missing },
    { ERROR_PATH_NOT_FOUND, FileFault::Missing }, { ERROR_ACCESS_DENIED, FileFault::NoAccess },
    { ERROR_SHARING_VIOLATION, FileFault::Locked }, { ERROR_LOCK_VIOLATION, FileFault::Locked } };

QString systemReason(DWORD error)
{
    if (const QString known = knownReason(long(error), knownErrors); !known.isEmpty())
        return known;
    // The system's own words, in the language of the user's Windows.
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString reason = length ? QString::fromWCharArray(text, int(length)).trimmed() : QString();
    LocalFree(text);
    while (reason.endsWith(u'.'))
        reason.chop(1);
    return reason.isEmpty() ? unnamedSystemError(error) : reason;
}

} // namespace

int openRegularFile(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    const auto name = reinterpret_cast<const wchar_t *>(native.utf16());
    // Look before opening: opening a pipe or a device can have effects.
    WIN32_FILE_ATTRIBUTE_DATA look {};
    if (!GetFileAttributesExW(name, GetFileExInfoStandard, &look))
        throw PictureError(path, systemReason(GetLastError()));
    if (look.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        throw PictureError(path, fileReason(FileFault::Folder));

    // Others may go on reading, writing or renaming it while we read.
    const HANDLE file
        = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw PictureError(path, systemReason(GetLastError()));
    // What was opened may not be what was looked at: a device name or a pipe
    // is no file on a disk.
    BY_HANDLE_FILE_INFORMATION info {};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(file);
        throw PictureError(path, fileReason(FileFault::NotRegular));
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        throw PictureError(path, systemReason(error));
    }
    return fd;
}
