/*
 * Sends every message through one replaceable function, a modal message box until replace()
 * installs another, and turns the exception being handled into such a message.
 */
#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

#include <new>
#include <stdexcept>

namespace ErrorBox {
namespace {

    void showMessageBox(const QString &message)
    {
        QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), message,
            QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }

    Reporter &currentReporter()
    {
        static Reporter reporter = showMessageBox;
        return reporter;
    }

} // namespace

void report(const QString &message)
{
    currentReporter()(message);
}

Reporter replace(Reporter reporter)
{
    Reporter previous = currentReporter();
    currentReporter() = reporter ? std::move(reporter) : Reporter(showMessageBox);
    return previous;
}

void reportCurrentException()
{
    try {
        // Rethrows the exception being handled, so call this only while a catch block is active;
        // with none, throw; terminates the program.
        throw;
    } catch (const std::bad_alloc &) {
        report(QStringLiteral("Nicht genug Arbeitsspeicher."));
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    } catch (...) {
        report(QStringLiteral("Unbekannter Fehler."));
    }
}

} // namespace ErrorBox
