#include "app/loadprogress.h"

#include "app/messages.h"

#include "core/document.h"
#include "core/enginebridge.h"
#include "core/enginebusy.h"
#include "core/engineio.h"
#include "core/sourcefile.h"

#include <QEvent>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Thousandths of the progress bar: the engine's load, then the copy of its cues.
constexpr int EngineShare = 700;
constexpr int Whole = 1000;
// Files up to this size are read on the window's thread.
constexpr qint64 InlineLoadBytes = 512 * 1024;

TLoadOutcome LoadOnWorker(const QString& fileName, float fps, int32_t formatIndex, int32_t encoding,
                          TLoadedSubtitles& loaded, std::atomic<int>& progress, const std::atomic<bool>& stop)
{
    const bool read = Engine->LoadSubtitleWatched(fileName, fps, formatIndex, encoding, [&](int32_t permille) {
        progress = permille * EngineShare / Whole;
        return !stop;
    });
    if (!read)
        return stop ? TLoadOutcome::Cancelled : TLoadOutcome::Failed;
    loaded.Format = Engine->CurrentFormatIndex();
    loaded.CodePage = Engine->CodePage();
    const int rows = ReadEngineSubtitles(loaded.Items, [&](int done, int count) {
        progress = EngineShare + int(int64_t(done) * (Whole - EngineShare) / std::max(count, 1));
        return !stop;
    });
    if (rows < 0 || stop)
        return TLoadOutcome::Cancelled;
    // Here rather than in the user's first save.
    PrepareLoadedRows(loaded.Items, 0);
    return TLoadOutcome::Loaded;
}

// Keeps the window open while the worker uses the engine: its close would free what the load uses.
// (Once the window-modal dialog shows, the window gets no close request anyway.)
class TCloseHold : public QObject {
public:
    explicit TCloseHold(QWidget* window) : FWindow(window)
    {
        if (FWindow)
            FWindow->installEventFilter(this);
    }
    ~TCloseHold() override
    {
        if (FWindow)
            FWindow->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == FWindow && event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return false;
    }

private:
    QPointer<QWidget> FWindow;
};

} // namespace

TLoadOutcome LoadSubtitlesWithProgress(QWidget* window, const QString& fileName, float fps, int32_t formatIndex,
                                       int32_t encoding, TLoadedSubtitles& loaded)
{
    // The automatic backup stays away from the engine while the worker uses it.
    const TEngineBusy busy;
    // A small file loads here: a thread of its own and the wake-ups between the two would cost more
    // than the load, which ends long before any event would run.
    if (std::min(LoadProgressDelayMs, LoadQuietWaitMs) > 0 && QFileInfo(fileName).size() <= InlineLoadBytes) {
        std::atomic<int> progress{0};
        const std::atomic<bool> stop{false};
        TLoadOutcome outcome = TLoadOutcome::Failed;
        try {
            outcome = LoadOnWorker(fileName, fps, formatIndex, encoding, loaded, progress, stop);
        } catch (...) {
            outcome = TLoadOutcome::Failed;
        }
        if (outcome != TLoadOutcome::Loaded) {
            Engine->CloseSubtitle();
            loaded.Items = TQVSubtitles();
        }
        return outcome;
    }
    const TCloseHold hold(window);
    std::atomic<int> progress{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    TLoadOutcome outcome = TLoadOutcome::Failed;
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    // The worker ends the waiting loop; a tick keeps the dialog's bar moving and shows it in time.
    QEventLoop loop;
    std::thread worker([&] {
        try {
            outcome = LoadOnWorker(fileName, fps, formatIndex, encoding, loaded, progress, stop);
        } catch (...) {
            outcome = TLoadOutcome::Failed; // out of memory for a huge file
        }
        if (outcome != TLoadOutcome::Loaded) {
            Engine->CloseSubtitle();
            loaded.Items = TQVSubtitles(); // freed here, not on the window's thread
        }
        {
            const std::lock_guard<std::mutex> lock(doneMutex);
            done = true;
        }
        doneSignal.notify_one();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // A short load is waited for here, as one on this thread would be: no event loop runs inside the open.
    {
        std::unique_lock<std::mutex> lock(doneMutex);
        if (doneSignal.wait_for(lock, std::chrono::milliseconds(std::min(LoadProgressDelayMs, LoadQuietWaitMs)),
                                [&] { return done.load(); })) {
            lock.unlock();
            worker.join();
            return outcome;
        }
    }

    QElapsedTimer elapsed;
    elapsed.start();
    std::unique_ptr<QProgressDialog> dialog;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!dialog && elapsed.elapsed() >= LoadProgressDelayMs) {
            dialog = std::make_unique<QProgressDialog>(
                MessageText("LoadingFile").arg(QFileInfo(fileName).fileName()), MessageText("Cancel"), 0, Whole, window);
            dialog->setWindowTitle(MessageText("OpenSubtitleTitle"));
            dialog->setWindowModality(Qt::WindowModal);
            dialog->setAutoClose(false);
            dialog->setAutoReset(false);
            dialog->setMinimumDuration(0);
            QObject::connect(dialog.get(), &QProgressDialog::canceled, dialog.get(), [&stop, d = dialog.get()] {
                stop = true;
                d->setLabelText(MessageText("CancellingLoad"));
            });
            dialog->show();
            loop.quit(); // entered again taking the user's input, for Cancel
        }
        if (dialog && !stop)
            dialog->setValue(progress);
    });
    tick.start(std::min(50, std::max(LoadProgressDelayMs, 1)));
    // Until the dialog shows, the window's keys and clicks wait for the load to end, as they would for a
    // load on this thread; the dialog, window-modal, then keeps them from the window.
    while (!done)
        loop.exec(dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return outcome;
}
