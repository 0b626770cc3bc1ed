/*
 * Connects the main window's tool actions to methods that open the find-and-replace, timings,
 * info-and-errors and adjust dialogs through OpenToolDialog, each passing its dialog reference, a
 * page index and a factory for a new dialog. A separate path adds synchronisation points to an
 * adjust window kept open without modality. PlayerPosition starts as the video's document position
 * and can be replaced, and the sync-point action runs only when it yields a value.
 */
#include "app/edittoolactions.h"

#include "app/mainform.h"
#include "app/toolactions.h"
#include "app/videoplayer.h"
#include "core/document.h"
#include "core/documentui.h"
#include "core/rowloops.h"
#include "core/settings.h"
#include "tools/adjust.h"
#include "tools/findreplace.h"
#include "tools/infoerrors.h"
#include "tools/timings.h"

#include <QAction>

TEditToolActions::TEditToolActions(TfrmMain* form) : QObject(form), FForm(form)
{
    // Gives nothing while the form has no video, so the sync-point action then does nothing.
    PlayerPosition = [form]() -> std::optional<uint32_t> {
        return form->Video() ? form->Video()->DocumentPosition() : std::nullopt;
    };
    // An action the form does not have is skipped without error; with this as context, each
    // connection ends when these actions are destroyed.
    auto on = [this](const char* name, auto&& slot) {
        if (QAction* a = FForm->Action(QLatin1String(name)))
            connect(a, &QAction::triggered, this, slot);
    };
    // The three actions share one dialog and differ only in the page it opens on: 0, 1 or 2.
    on("actFind", [this] { actFindExecute(0); });
    on("actFindAndReplace", [this] { actFindExecute(1); });
    on("actGoTo", [this] { actFindExecute(2); });
    on("actFindNext", [this] { actFindNextExecute(); });
    on("actDurationLimits", [this] { actTimingsExecute(0); });
    on("actAutomaticDurations", [this] { actTimingsExecute(1); });
    on("actTimeExpanderReducer", [this] { actTimingsExecute(2); });
    on("actSetDelay", [this] { actTimingsExecute(3); });
    on("actInfoAndErrors", [this] { actInfoAndErrorsExecute(); });
    on("actAdjustSubtitles", [this] { actAdjustSubtitlesExecute(); });
    on("actSyncPointAdd", [this] {
        // An unset hook, or a position of nothing, skips the action.
        if (const std::optional<uint32_t> position = PlayerPosition ? PlayerPosition() : std::nullopt)
            actSyncPointAddExecute(*position);
    });
}

void TEditToolActions::actFindExecute(int page)
{
    OpenToolDialog(frmFindAndReplace, TLanguageLoader::FindAndReplace, page, [this] { return new TfrmFindAndReplace(FForm); });
}

void TEditToolActions::actFindNextExecute()
{
    // Repeats the last searched text; with none stored nothing happens.
    if (!Options.SearchedText.isEmpty())
        GridDoFindNext(Options.SearchedText);
}

void TEditToolActions::actTimingsExecute(int page)
{
    OpenToolDialog(frmTimings, TLanguageLoader::Timings, page, [this] { return new TfrmTimings(FForm); });
}

void TEditToolActions::actInfoAndErrorsExecute()
{
    OpenToolDialog(frmInfoAndErrors, TLanguageLoader::InfoAndErrors, -1, [this] { return new TfrmInfoAndErrors(FForm); });
}

void TEditToolActions::actAdjustSubtitlesExecute()
{
    OpenToolDialog(frmAdjust, std::nullopt, 0, [this] { return new TfrmAdjust(FForm); });
}

void TEditToolActions::actSyncPointAddExecute(uint32_t playerPosition)
{
    const int row = GridUI().Selected();
    // Without a document, or a selected row inside it, there is no show time to anchor a point to.
    if (!Subtitles || row < 0 || row >= Subtitles->Count())
        return;
    if (!ToolDialog::BringToFront(frmAdjust)) {
        // Freed when closed, so a later point opens a fresh window with a list of its own.
        // The reference is dropped as soon as the window closes: its deletion comes later, and a point
        // added meanwhile must not land in a list on its way out.
        TfrmAdjust* window = new TfrmAdjust(FForm);
        frmAdjust = window;
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Compares with this window, so that a newer window already stored in frmAdjust is not
        // cleared by an older one closing.
        auto forget = [window] {
            if (frmAdjust == window)
                frmAdjust = nullptr;
        };
        // Tied to the window alone: the reference is dropped even when the window outlives these actions.
        connect(window, &QDialog::finished, window, forget);
        connect(window, &QObject::destroyed, forget);
        frmAdjust->SetPage(1);
        frmAdjust->setModal(false);
        // show() rather than exec(): control returns at once and the window stays open for further
        // points.
        frmAdjust->show();
    }
    // The point pairs the row's show time with the player's position and keeps the row index; for
    // example, row 3 showing at 10000 ms with the player at 10500 adds (10000, 10500, 3).
    frmAdjust->AddSyncPoint((*Subtitles)[row].InitialTime, playerPosition, row);
}
