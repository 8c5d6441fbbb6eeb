#pragma once

#include <QString>

#include <exception>
#include <functional>

// The box that tells the user a step failed: error icon, the application's
// title and the message. Tests replace it so that no modal box ever waits.
namespace ErrorBox {

using Reporter = std::function<void(const QString &message)>;

void report(const QString &message);

// Installs a reporter and returns the one it replaces; an empty reporter
// brings back the message box.
Reporter replace(Reporter reporter);

void reportCurrentException();

// Runs a handler's body and reports whatever it throws, so that no
// exception reaches Qt's event loop.
template<typename Body> void guarded(Body &&body)
{
    try {
        body();
    } catch (...) {
        reportCurrentException();
    }
}

} // namespace ErrorBox
