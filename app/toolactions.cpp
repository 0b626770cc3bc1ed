/*
 * Opens the main window's tool dialogs through one modal routine and connects the output tool
 * actions to it. Run translates a dialog and widens it, picks its page, runs the caller's
 * preparation, executes it modally and then gives focus back to the owner window. OpenToolDialog
 * wraps Run with a single-instance guard. ConnectOutputToolActions looks up each action by name
 * and connects it to a lambda that opens its dialog; an action the form lacks is left unconnected.
 */
#include "app/toolactions.h"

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
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

bool ToolDialog::BringToFront(QWidget* dialog)
{
    // A null pointer means no instance is open, so the caller goes on to create one.
    if (!dialog)
        return false;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return true;
}

int ToolDialog::Run(QDialog& dialog, std::optional<TLanguageLoader> loader, int page,
                    const std::function<void(int)>& choosePage, const std::function<void()>& prepare)
{
    // Focus and owner are kept as QPointer: if either is deleted while the dialog runs, the checks
    // after exec see null rather than a dangling pointer.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    const QPointer<QWidget> owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    if (loader) {
        ReadLanguageFor(*loader, &dialog);
        // A language with longer texts: the hint of an empty field takes the field's width, and the
        // dialog grows to show its page names without scroll arrows and its texts whole (a dialog of a
        // fixed size keeps it fixed at the new width), never past the smallest screen's width.
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
            if (!edit->placeholderText().isEmpty())
                edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(edit->placeholderText()) + 12);
        int width = dialog.width();
        if (QLayout* layout = dialog.layout()) {
            layout->activate();
            width = std::max(width, layout->totalMinimumSize().width());
        }
        for (const QTabWidget* tabs : dialog.findChildren<QTabWidget*>())
            width = std::max(width, dialog.width() + tabs->tabBar()->sizeHint().width() + 20 - tabs->width());
        width = std::min(width, 1024);
        // Equal minimum and maximum widths mark a fixed-size dialog, and both limits must move;
        // resize alone would be held at the old maximum.
        if (width > dialog.width() && dialog.minimumWidth() == dialog.maximumWidth())
            dialog.setFixedWidth(width);
        else if (width > dialog.width())
            dialog.resize(std::min(width, dialog.maximumWidth()), dialog.height());
    }
    if (page >= 0) {
        // The dialog's own page chooser comes before its tab widgets, and tabMain is tried before
        // tabManager; a dialog with none of these ignores the page.
        if (choosePage) {
            choosePage(page);
        } else if (auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tabMain"))) {
            tabs->setCurrentIndex(page);
        } else if (auto* manager = dialog.findChild<QTabWidget*>(QStringLiteral("tabManager"))) {
            manager->setCurrentIndex(page);
        }
    }
    if (prepare)
        prepare();
    const int result = dialog.exec();
    // The owner is activated first, and focus goes back only to a control in that window, so focus
    // does not jump to another top-level window.
    if (owner) {
        owner->activateWindow();
        if (focused && focused->window() == owner)
            focused->setFocus(Qt::OtherFocusReason);
    }
    return result;
}

namespace {

void OpenBatchConvert(TfrmMain* form, int tab)
{
    // Tab 0 or 1 is the page the dialog opens on; files opened from the dialog go through the main
    // form's OpenSubtitleFile.
    OpenToolDialog(frmBatchConvert, TLanguageLoader::BatchConvert, tab, [form] { return new TfrmBatchConvert(form); },
                   [form](TfrmBatchConvert* dialog) {
                       dialog->OnOpenFile = [form](const QString& fileName) {
                           return form->OpenSubtitleFile(fileName, 0, -1, true, false);
                       };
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
        OpenToolDialog(frmOutputSettings, TLanguageLoader::OutputSettings, -1, [form] { return new TfrmOutputSettings(form); });
    });
    on("actSubtitleExportCustomText", [form] {
        // With no document there is nothing to export, so no dialog is made.
        if (!Subtitles)
            return;
        OpenToolDialog(frmCustomFormat, TLanguageLoader::CustomFormat, -1,
                       [form] { return new TfrmCustomFormat(*Subtitles, form); });
    });
    on("actBatchConvert", [form] { OpenBatchConvert(form, 0); });
    on("actJoinSubtitles", [form] { OpenBatchConvert(form, 1); });
    on("actSceneChanges", [form] {
        OpenToolDialog(
            frmSceneChanges, TLanguageLoader::SceneChanges, -1,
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
