/*
 * Builds the main window's editing parts from the generated form's widgets and wires them to the
 * window's actions. The editor panel takes the memos, length labels, style, actor and FPS boxes,
 * and the dictionary popup. The save roads and the backup read the grid's row count and selection,
 * the video file and the video position through lambdas, so each call sees the window's current
 * state. The backup saves through the save roads and reports on the status bar. The save, undo and
 * redo actions are then connected to their handlers, and edit actions are built on the panel.
 */
#include "app/maineditor.h"

#include "app/autobackup.h"
#include "app/editactions.h"
#include "app/editorpanel.h"
#include "app/mainform.h"
#include "app/mediaplayer.h"
#include "app/saveroads.h"
#include "app/videoplayer.h"
#include "app/subtitlegrid.h"
#include "controls/listfill.h"
#include "core/document.h"
#include "core/undo.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QMenu>

TMainEditor::TMainEditor(TfrmMain* form) : QObject(form)
{
    Ui::frmMain* ui = form->Form();
    // Lets the panel look up the window's actions by name.
    auto action = [form](const QString& name) { return form->Action(name); };

    // The dictionary popup is found by object name, so the window must already have made that
    // menu.
    FPanel = new TEditorPanel({ui->memSubtitle, ui->memTranslation, ui->lblSubtitleLen, ui->lblTranslationLen, ui->cboStyle,
                               ui->cboActor, ui->cboFPS, ui->cboInputFPS, ui->lyoEditorToolLeft, ui->lyoEditorToolTop,
                               form->findChild<QMenu*>(QStringLiteral("mnuPopupMemoDictionary")), action},
                              form);

    TSubtitleGrid* grid = ui->grdSubtitles;
    // The time boxes are named as the grid's columns are, in the interface language.
    connect(grid->Model(), &QAbstractItemModel::headerDataChanged, FPanel, [this, model = grid->Model()] {
        QStringList captions;
        for (int column : {scShow, scHide, scDuration, scPause})
            captions << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        FPanel->SetTimeCaptions(captions);
    });
    FRoads = std::make_unique<TSaveRoads>(form, ui->cboFormat, ui->cboEncoding,
        TSaveWindowParts{[grid] { return grid->RowCount(); }, [grid] { return grid->Selected(); },
                         [form] { return form->VideoFileName(); },
                         [form] {
                             const TVideoPlayback* video = form->Video();
                             // This is the player position in milliseconds while the window has
                             // video with media loaded. With no video, or no media, it is 0.
                             return video && video->HasMedia() ? int32_t(MediaTimeToMS(video->Player()->Position())) : 0;
                         }});

    // The backup is handed lambdas rather than values, and the save lambda reaches FRoads through
    // this, so it must be built after the roads.
    FBackup = new TAutoBackup({[grid] { return grid->RowCount(); }, [ui] { return SelectedFormatIndex(ui->cboFormat); },
                               [this](const QString& name, int32_t format, int column) {
                                   return FRoads->SaveSubtitleFile(name, column, format, -1, true);
                               },
                               [form](const QString& text) { form->SetStatusText(text, 0); },
                               [form] { return form->TranslatorMode() || !SubtitleInfo.Translation.FileName.isEmpty(); }},
                              this);
    FBackup->EnableDisableAutoBackup();

    // The "Original" save actions run the same members as plain save and save-as.
    const std::pair<const char*, bool (TSaveRoads::*)()> saves[] = {
        {"actSubtitleSave", &TSaveRoads::actSubtitleSaveExecute},
        {"actSubtitleSaveAs", &TSaveRoads::actSubtitleSaveAsExecute},
        {"actSubtitleSaveOriginal", &TSaveRoads::actSubtitleSaveExecute},
        {"actSubtitleSaveOriginalAs", &TSaveRoads::actSubtitleSaveAsExecute},
        {"actSubtitleSaveTranslation", &TSaveRoads::actSubtitleSaveTranslationExecute},
        {"actSubtitleSaveTranslationAs", &TSaveRoads::actSubtitleSaveTranslationAsExecute},
        {"actSubtitleSaveProject", &TSaveRoads::actSubtitleSaveProjectExecute},
        {"actSubtitleSaveProjectAs", &TSaveRoads::actSubtitleSaveProjectAsExecute}};
    // An action name the window lacks is skipped, so a missing action leaves nothing connected.
    for (const auto& [name, run] : saves)
        if (QAction* a = form->Action(QLatin1String(name)))
            connect(a, &QAction::triggered, this, [this, run = run] { (FRoads.get()->*run)(); });
    if (QAction* undo = form->Action(QStringLiteral("actUndo")))
        connect(undo, &QAction::triggered, this, [] { SetUndo(); });
    if (QAction* redo = form->Action(QStringLiteral("actRedo")))
        connect(redo, &QAction::triggered, this, [] { SetRedo(); });
    new TEditActions(form, FPanel);
}

// Defined here, where TSaveRoads is a complete type, as the std::unique_ptr deleter requires.
TMainEditor::~TMainEditor() = default;
