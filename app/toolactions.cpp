#include "app/toolactions.h"

#include "app/languagetable.h"
#include "app/mainform.h"
#include "controls/waveformdisplay.h"
#include "core/document.h"
#include "tools/batchconvert.h"
#include "tools/customformat.h"
#include "tools/outputsettings.h"
#include "tools/scenechanges.h"

#include "ui_frmbatchconvert.h"
#include "ui_frmmain.h"
#include "ui_frmscenechanges.h"

#include <QAction>
#include <QTabWidget>

#include <memory>

namespace {

// One instance per dialog class: an open one is brought to the front; otherwise the dialog is made,
// given the interface language's texts, prepared (its page), shown modally and freed, the instance
// reference cleared whatever happens.
template <class T, class Make, class Prepare>
void OpenToolDialog(T*& instance, TLanguageLoader loader, Make make, Prepare prepare)
{
    if (instance) {
        instance->raise();
        instance->activateWindow();
        return;
    }
    std::unique_ptr<T> dialog(make());
    instance = dialog.get();
    struct TClear {
        T*& Ref;
        ~TClear() { Ref = nullptr; }
    } clear{instance};
    ReadLanguageFor(loader, dialog.get());
    prepare(dialog.get());
    dialog->exec();
}

void OpenBatchConvert(TfrmMain* form, int tab)
{
    OpenToolDialog(
        frmBatchConvert, TLanguageLoader::BatchConvert, [form] { return new TfrmBatchConvert(form); },
        [form, tab](TfrmBatchConvert* dialog) {
            dialog->OnOpenFile = [form](const QString& fileName) { return form->OpenSubtitleFile(fileName, 0, -1, true, false); };
            dialog->Form()->tabMain->setCurrentIndex(tab);
        });
}

} // namespace

void ConnectOutputToolActions(TfrmMain* form)
{
    auto on = [form](const char* name, auto&& slot) {
        if (QAction* a = form->Action(QLatin1String(name)))
            QObject::connect(a, &QAction::triggered, form, slot);
    };
    on("actOutputSettings", [form] {
        OpenToolDialog(
            frmOutputSettings, TLanguageLoader::OutputSettings, [form] { return new TfrmOutputSettings(form); },
            [](TfrmOutputSettings*) {});
    });
    on("actSubtitleExportCustomText", [form] {
        if (!Subtitles)
            return;
        OpenToolDialog(
            frmCustomFormat, TLanguageLoader::CustomFormat, [form] { return new TfrmCustomFormat(*Subtitles, form); },
            [](TfrmCustomFormat*) {});
    });
    on("actBatchConvert", [form] { OpenBatchConvert(form, 0); });
    on("actJoinSubtitles", [form] { OpenBatchConvert(form, 1); });
    on("actSceneChanges", [form] {
        OpenToolDialog(
            frmSceneChanges, TLanguageLoader::SceneChanges,
            [form] { return new TfrmSceneChanges(WaveformDisplay, form->Form()->cboInputFPS->currentText(), form); },
            [form](TfrmSceneChanges* dialog) {
                dialog->SetOpenVideo(form->VideoFileName());
                // Without a waveform there is nothing to draw imported marks on: only extraction is offered.
                if (!form->IsPeakDataLoaded()) {
                    dialog->Form()->tabMain->setTabEnabled(0, false);
                    dialog->Form()->btnImport->setEnabled(false);
                    dialog->Form()->tabMain->setCurrentIndex(1);
                }
            });
    });
}
