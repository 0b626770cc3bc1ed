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
#include <QComboBox>
#include <QSignalBlocker>
#include <QMenu>

TMainEditor::TMainEditor(TfrmMain* form) : QObject(form), FForm(form)
{
    Ui::frmMain* ui = form->Form();
    auto action = [form](const QString& name) { return form->Action(name); };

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
                             return video && video->HasMedia() ? int32_t(MediaTimeToMS(video->Player()->Position())) : 0;
                         }});

    FBackup = new TAutoBackup({[grid] { return grid->RowCount(); }, [ui] { return SelectedFormatIndex(ui->cboFormat); },
                               [this](const QString& name, int32_t format, int column) {
                                   return FRoads->SaveSubtitleFile(name, column, format, -1, true);
                               },
                               [form](const QString& text) { form->SetStatusText(text, 0); },
                               [form] { return form->TranslatorMode() || !SubtitleInfo.Translation.FileName.isEmpty(); }},
                              this);
    FBackup->EnableDisableAutoBackup();

    const std::pair<const char*, bool (TSaveRoads::*)()> saves[] = {
        {"actSubtitleSave", &TSaveRoads::actSubtitleSaveExecute},
        {"actSubtitleSaveAs", &TSaveRoads::actSubtitleSaveAsExecute},
        {"actSubtitleSaveOriginal", &TSaveRoads::actSubtitleSaveExecute},
        {"actSubtitleSaveOriginalAs", &TSaveRoads::actSubtitleSaveAsExecute},
        {"actSubtitleSaveTranslation", &TSaveRoads::actSubtitleSaveTranslationExecute},
        {"actSubtitleSaveTranslationAs", &TSaveRoads::actSubtitleSaveTranslationAsExecute},
        {"actSubtitleSaveProject", &TSaveRoads::actSubtitleSaveProjectExecute},
        {"actSubtitleSaveProjectAs", &TSaveRoads::actSubtitleSaveProjectAsExecute}};
    for (const auto& [name, run] : saves)
        if (QAction* a = form->Action(QLatin1String(name)))
            connect(a, &QAction::triggered, this, [this, run = run] { (FRoads.get()->*run)(); });
    if (QAction* undo = form->Action(QStringLiteral("actUndo")))
        connect(undo, &QAction::triggered, this, [] { SetUndo(); });
    if (QAction* redo = form->Action(QStringLiteral("actRedo")))
        connect(redo, &QAction::triggered, this, [] { SetRedo(); });
    new TEditActions(form, FPanel);
    FPanel->ImpliedPosition = [this](const TSubtitleItem& item) { return ImpliedPosition(item); };
}

std::optional<QPoint> TMainEditor::ImpliedPosition(const TSubtitleItem& item) const
{
    // Only Advanced SubStation Alpha places a row by a point.
    if (SelectedFormatIndex(FForm->Form()->cboFormat) != 27)
        return std::nullopt;
    if (!FScript.IsEmpty())
        return ::ImpliedPosition(FScript, item.Style, item.Text);
    // A document from elsewhere is saved with the writer's own header: 1920x1080, Default at the
    // bottom centre with margins 60, 60, 50.
    TAssScript written;
    written.PlayResX = 1920;
    written.PlayResY = 1080;
    written.Styles << TAssStyle{QStringLiteral("Default"), 2, 60, 60, 50};
    return ::ImpliedPosition(written, item.Style, item.Text);
}

void TMainEditor::Offer(QComboBox* box, const QStringList& names, QStringList& offered)
{
    const QSignalBlocker blocker(box);
    for (const QString& name : std::as_const(offered))
        if (const int i = box->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive); i >= 0)
            box->removeItem(i);
    offered.clear();
    for (const QString& name : names)
        if (!name.isEmpty() && box->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
            box->addItem(name);
            offered << name;
        }
    box->setCurrentIndex(-1);
}

void TMainEditor::SetScript(const TAssScript& script, TQVSubtitles* rows)
{
    FScript = script;
    QStringList styles, actors;
    for (const TAssStyle& style : script.Styles)
        styles << style.Name;
    for (int i = 0; i < script.Events.size(); ++i) {
        const TAssEvent& event = script.Events[i];
        if (!actors.contains(event.Actor))
            actors << event.Actor;
        if (!styles.contains(event.Style))
            styles << event.Style;
        if (rows && i < rows->Count()) {
            TSubtitleItem& item = (*rows)[i];
            if (item.Style.isEmpty())
                item.Style = event.Style;
            if (item.Actor.isEmpty())
                item.Actor = event.Actor;
        }
    }
    Offer(FForm->Form()->cboStyle, styles, FOfferedStyles);
    Offer(FForm->Form()->cboActor, actors, FOfferedActors);
}

TMainEditor::~TMainEditor() = default;
