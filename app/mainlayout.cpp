// The main window's work area and view modes: reset, enabling, translator, video, waveform and
// simple modes, column visibility and the resize rule.
#include "app/actions.h"
#include "app/editorpanel.h"
#include "app/maineditor.h"
#include "app/mainform.h"
#include "app/subtitlegrid.h"
#include "app/version.h"
#include "controls/waveformdisplay.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/settings.h"
#include "util/log.h"
#include "util/timeutils.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace {

QString Flag(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

const char* const WorkAreaMenus[] = {"mnuMainFileSaveX", "mnuMainFileExportTo", "mnuMainEditFormat",
                                     "mnuMainEditTimings", "mnuMainEditTexts", "mnuMainEditSubtitles"};

const char* const VideoActions[] = {"actVideoClose", "actVideoPlay", "actVideoStop", "actVideoRewind", "actVideoForward",
                                    "actVideoBackXsecs", "actVideoFwdXsecs", "actVideoAutoScroll",
                                    "actSubtitleSetInitialTime", "actSubtitleSetFinalTime", "actVideoStartSubtitle",
                                    "actVideoEndSubtitle", "actSyncPointFirst", "actSyncPointLast", "actSyncPointAdd"};

const char* const WaveformActions[] = {"actWaveformZoomIn", "actWaveformZoomOut", "actWaveformZoomSel",
                                       "actWavePlaySel", "actWavePlayFromSel"};

}  // namespace

void TfrmMain::RestoreWorkArea()
{
    Debug(QStringLiteral("Restoring work area"));
    // Emptied with the grid busy, so the editors' change handlers record and store nothing.
    const int tag = ui->grdSubtitles->Tag();
    ui->grdSubtitles->SetTag(1);
    ui->memSubtitle->clear();
    ui->memTranslation->clear();
    ui->grdSubtitles->SetTag(tag);
    ui->lblSubtitleLen->clear();
    ui->lblTranslationLen->clear();
    ui->grdSubtitles->Selection().Reset();
    ui->grdSubtitles->SetRowCount(0);
    ResetDocument();
    ui->lblSubtitle->clear();
    // With no row selected the panel empties its time and position boxes and hides the speed marker.
    ui->grdSubtitles->SetTag(1);
    UpdateSubtitlesValue();
    ui->grdSubtitles->SetTag(tag);
}

void TfrmMain::UpdateWindowTitle()
{
    if (!ui->grdSubtitles->isEnabledTo(this)) {
        setWindowTitle(QString::fromLatin1(ProductName));
        setWindowModified(false);
        return;
    }
    const QString& fileName = SubtitleInfo.Original.FileName;
    const QString name = fileName.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(fileName).fileName();
    setWindowTitle(name + QStringLiteral("[*] - ") + QString::fromLatin1(ProductName));
    setWindowModified(SubtitleInfo.Original.Changed || SubtitleInfo.Translation.Changed);
}

void TfrmMain::MakeMenuProxies()
{
    // Menu entries that translator mode hides stand in for their actions, so hiding them never
    // takes the action's shortcut away.
    const std::pair<const char*, const char*> proxies[] = {{"actSubtitleLoad", "mnuMainFileLoad"},
                                                            {"actSubtitleSave", "mnuMainFileSave"},
                                                            {"actSubtitleSaveAs", "mnuMainFileSaveAs"}};
    for (const auto& [actionName, itemName] : proxies) {
        QAction* action = Action(QLatin1String(actionName));
        auto* item = new QAction(ui->mnuMainFile);
        item->setObjectName(QLatin1String(itemName));
        auto mirror = [action, item] {
            const QString keys = action->shortcut().toString(QKeySequence::NativeText);
            item->setText(keys.isEmpty() ? action->text() : action->text() + QLatin1Char('\t') + keys);
            item->setEnabled(action->isEnabled());
        };
        mirror();
        connect(action, &QAction::changed, item, mirror);
        connect(item, &QAction::triggered, action, &QAction::trigger);
        ui->mnuMainFile->insertAction(action, item);
        ui->mnuMainFile->removeAction(action);
    }
}

void TfrmMain::EnableWorkArea(bool value)
{
    Debug(QStringLiteral("Setting work area to ") + Flag(value));
    for (QWidget* w : std::initializer_list<QWidget*>{ui->grdSubtitles, ui->cboFormat, ui->cboEncoding, ui->cboFPS,
                                                      ui->memSubtitle, ui->memTranslation, ui->cboStyle, ui->cboActor})
        w->setEnabled(value);
    for (const TActionDef& d : MainActionTable())
        if (d.Flags & afWorkArea)
            SetEnabledUnlessLater(QLatin1String(d.Name), value);
    SetEnabledUnlessLater(QStringLiteral("actUndo"), false);
    SetEnabledUnlessLater(QStringLiteral("actRedo"), false);
    SetEnabledUnlessLater(QStringLiteral("actFindNext"), false);
    for (const char* name : WorkAreaMenus)
        if (QMenu* m = findChild<QMenu*>(QLatin1String(name)))
            m->setEnabled(value);
    if (FEditor)
        FEditor->Panel()->EnableWorkArea(value);
    UpdateWindowTitle();
}

void TfrmMain::EnableEditor(bool value)
{
    if (ui->memSubtitle->isEnabled() == value)
        return;
    Debug(QStringLiteral("Setting editor to ") + Flag(value));
    ui->memSubtitle->setEnabled(value);
    ui->memTranslation->setEnabled(value);
    if (FEditor)
        FEditor->Panel()->EnableEditor(value);
}

void TfrmMain::EnableVideoControls(bool value)
{
    Debug(QStringLiteral("Setting video controls to ") + Flag(value));
    for (const char* name : VideoActions)
        SetEnabledUnlessLater(QLatin1String(name), value);
    ui->mnuVideoPlayback->setEnabled(value);
    ui->mnuVideoSubtitles->setEnabled(value);
    if (!value) {
        ui->lblVideoLength->setText(QStringLiteral("(%1)").arg(TimeToString(0, Options.TimeFormat, 25)));
        ui->lblVideoTime->setText(TimeToString(0, Options.TimeFormat, 25));
    }
}

void TfrmMain::EnableWaveformControls(bool value)
{
    Debug(QStringLiteral("Setting waveform controls to ") + Flag(value));
    for (const char* name : WaveformActions)
        SetEnabledUnlessLater(QLatin1String(name), value);
    if (WaveformDisplay)
        WaveformDisplay->setEnabled(value);
}

void TfrmMain::SetTranslatorMode(bool value)
{
    Debug(QStringLiteral("Setting translator mode to ") + Flag(value));
    // The plain load and save entries give way to the submenus for the text and the translation.
    for (const char* name : {"mnuMainFileLoad", "mnuMainFileSave", "mnuMainFileSaveAs"})
        if (QAction* item = ui->mnuMainFile->findChild<QAction*>(QLatin1String(name)))
            item->setVisible(!value);
    ui->mnuMainFileLoadX->menuAction()->setVisible(value);
    ui->mnuMainFileSaveX->menuAction()->setVisible(value);
    ui->grdSubtitles->setColumnHidden(scTranslation, !value);
    ui->memTranslation->setVisible(value);
    ui->lblTranslationLen->setVisible(value);
    FormResize();
}

void TfrmMain::ArrangeVisualPanels(bool video, bool waveform)
{
    // Beside the video the waveform keeps its remembered width; alone it fills the panel.
    if (!waveform && video && !ui->lyoWaveform->isHidden() && ui->lyoWaveform->width() > 0)
        Options.WaveformWidth = static_cast<float>(ui->lyoWaveform->width());
    ui->lyoVideo->setVisible(video);
    ui->lyoWaveform->setVisible(waveform);
    ui->lyoVisual->setVisible(video || waveform);
    if (video && waveform) {
        const int total = std::max(ui->sptSplitterVisual->width(), width());
        const int wave = static_cast<int>(Options.WaveformWidth);
        ui->sptSplitterVisual->setSizes({std::max(total - wave, 1), wave});
    }
}

void TfrmMain::SetVideoPreviewMode(bool value)
{
    Debug(QStringLiteral("Setting video preview to ") + Flag(value));
    ArrangeVisualPanels(value, Action(QStringLiteral("actWaveform"))->isChecked());
}

void TfrmMain::SetWaveformMode(bool value)
{
    Debug(QStringLiteral("Setting waveform to ") + Flag(value));
    ArrangeVisualPanels(Action(QStringLiteral("actVideoPreview"))->isChecked(), value);
}

void TfrmMain::SetSimpleMode(bool value)
{
    Debug(QStringLiteral("Setting simple mode to ") + Flag(value));
    const bool simple = Action(QStringLiteral("actViewSimpleMode"))->isChecked();
    ui->lyoEditorToolTop->setVisible(!simple);
    ui->lyoEditorToolLeft->setVisible(!simple);
    ui->tlbMain->setVisible(!simple);
    FormResize();
}

void TfrmMain::SetColumnVisible(int column, bool visible)
{
    ui->grdSubtitles->setColumnHidden(column, !visible);
    FormResize();
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TfrmMain::FormResize()
{
    // The text columns share what the fixed columns leave of the grid's width.
    TSubtitleGrid* grid = ui->grdSubtitles;
    int fixed = 0;
    for (int c : {scNo, scPause, scShow, scHide, scDuration, scStyle, scActor, scUser})
        if (!grid->isColumnHidden(c))
            fixed += grid->columnWidth(c);
    int text = grid->viewport()->width() - fixed - 4;
    if (TranslatorMode())
        text /= 2;
    text = std::max(text, 60);
    grid->setColumnWidth(scText, text);
    grid->setColumnWidth(scTranslation, text);
}
