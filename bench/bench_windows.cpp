// Both windows created from their layouts, FormCreate run and the first
// paint done, beside a bare window of stock widgets built by hand.

#include "BareWindow.h"
#include "SideBySide.h"

#include "licence/UnitmainLizenz.h"
#include "practice/Bildkatalog.h"
#include "practice/UnitMainQuorbel.h"
#include "tests/offscreen/TestSupport.h"

namespace {

// Shows a window and handles events until its first paint is done.
class FirstPaint : public QObject {
public:
    bool show(QWidget *window)
    {
        m_painted = false;
        window->installEventFilter(this);
        window->show();
        for (int turn = 0; turn < 1000 && !m_painted; ++turn)
            QCoreApplication::processEvents();
        window->removeEventFilter(this);
        return m_painted;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    bool m_painted = false;
};

void WindowCreation(benchmark::State &state)
{
    PictureFolder folder;
    ErrorRecorder errors;
    SideBySide sides;
    FirstPaint firstPaint;
    for (auto _ : state) {
        resetDrillState();
        std::unique_ptr<TForm1> form1;
        std::unique_ptr<TFormLizenz> formLizenz;
        std::unique_ptr<QWidget> window;
        std::unique_ptr<QDialog> dialog;
        bool ours = false;
        bool bare = false;
        sides.both(
            [&] {
                form1 = std::make_unique<TForm1>();
                Form1 = form1.get();
                formLizenz = std::make_unique<TFormLizenz>();
                FormLizenz = formLizenz.get();
                ours = firstPaint.show(form1.get());
            },
            [&] {
                window = makeBareWindow(Bildkatalog::pfad(Bildkatalog::startBild()));
                dialog = makeBareDialog();
                bare = firstPaint.show(window.get());
            });
        if (!ours || !bare || !errors.messages.isEmpty()) {
            state.SkipWithError("a window was not painted");
            break;
        }
        formLizenz.reset();
        form1.reset();
        dialog.reset();
        window.reset();
        // Deleted widgets leave deferred work behind; let it go before the next turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        sides.endIteration(state);
    }
    sides.report(state);
}

BENCHMARK(WindowCreation)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
