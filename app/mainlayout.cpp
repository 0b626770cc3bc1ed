// The main window's work area and view modes: reset, enabling, translator, video, waveform and
// simple modes, column visibility and the resize rule.
#include "app/actions.h"
#include "app/editorpanel.h"
#include "app/maineditor.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "app/subtitlegrid.h"
#include "app/taborder.h"
#include "app/version.h"
#include "controls/waveformdisplay.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/settings.h"
#include "util/log.h"
#include "util/timeutils.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>

namespace {

QString Flag(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

// What the work-area, video and waveform enablers switch, in one table of object names: controls,
// menus and actions alike. The actions flagged afWorkArea in the action table join the work area.
enum TEnableGroup : uint8_t { egWorkArea, egVideo, egWaveform };

const struct {
    const char* Name;
    TEnableGroup Group;
} EnableTable[] = {
    {"grdSubtitles", egWorkArea}, {"cboFormat", egWorkArea}, {"cboEncoding", egWorkArea}, {"cboFPS", egWorkArea},
    {"memSubtitle", egWorkArea}, {"memTranslation", egWorkArea}, {"cboStyle", egWorkArea}, {"cboActor", egWorkArea},
    {"mnuMainFileSaveX", egWorkArea}, {"mnuMainFileExportTo", egWorkArea}, {"mnuMainEditFormat", egWorkArea},
    {"mnuMainEditTimings", egWorkArea}, {"mnuMainEditTexts", egWorkArea}, {"mnuMainEditSubtitles", egWorkArea},
    {"actVideoClose", egVideo}, {"actVideoPlay", egVideo}, {"actVideoStop", egVideo}, {"actVideoRewind", egVideo},
    {"actVideoForward", egVideo}, {"actVideoBackXsecs", egVideo}, {"actVideoFwdXsecs", egVideo},
    {"actVideoAutoScroll", egVideo}, {"actSubtitleSetInitialTime", egVideo}, {"actSubtitleSetFinalTime", egVideo},
    {"actVideoStartSubtitle", egVideo}, {"actVideoEndSubtitle", egVideo}, {"actSyncPointFirst", egVideo},
    {"actSyncPointLast", egVideo}, {"actSyncPointAdd", egVideo}, {"mnuVideoPlayback", egVideo},
    {"mnuVideoSubtitles", egVideo}, {"sbrMediaTime", egVideo},
    {"actWaveformZoomIn", egWaveform}, {"actWaveformZoomOut", egWaveform}, {"actWaveformZoomSel", egWaveform},
    {"actWavePlaySel", egWaveform}, {"actWavePlayFromSel", egWaveform},
};

}  // namespace

void TfrmMain::RestoreWorkArea()
{
    Debug(QStringLiteral("Restoring work area"));
    ReleaseNetwork();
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
    QString name = fileName.isEmpty() ? MessageText("Untitled") : QFileInfo(fileName).fileName();
    // In translator mode a translation with a file is named beside the text.
    const QString translation = ColumnFileName(1);
    if (TranslatorMode() && !translation.isEmpty())
        name += QStringLiteral(" / ") + QFileInfo(translation).fileName();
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

void TfrmMain::EnableGroup(uint8_t group, bool value)
{
    for (const auto& entry : EnableTable) {
        if (entry.Group != group)
            continue;
        const QString name = QLatin1String(entry.Name);
        if (Action(name))
            SetEnabledUnlessLater(name, value);
        else if (QMenu* menu = findChild<QMenu*>(name))
            menu->setEnabled(value);
        else if (QWidget* widget = findChild<QWidget*>(name))
            widget->setEnabled(value);
    }
}

void TfrmMain::EnableWorkArea(bool value)
{
    Debug(QStringLiteral("Setting work area to ") + Flag(value));
    // A control disabled under the focus would hand it on down the Tab order, into a box the user
    // never chose; the window itself keeps it instead, so its shortcuts and Tab still answer.
    QWidget* focused = focusWidget();
    EnableGroup(egWorkArea, value);
    for (const TActionDef& d : MainActionTable())
        if (d.Flags & afWorkArea)
            SetEnabledUnlessLater(QLatin1String(d.Name), value);
    SetEnabledUnlessLater(QStringLiteral("actUndo"), false);
    SetEnabledUnlessLater(QStringLiteral("actRedo"), false);
    SetEnabledUnlessLater(QStringLiteral("actFindNext"), false);
    if (FEditor)
        FEditor->Panel()->EnableWorkArea(value);
    if (focused && !focused->isEnabled())
        setFocus(Qt::OtherFocusReason);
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
    EnableGroup(egVideo, value);
    if (!value) {
        ui->lblVideoLength->setText(QStringLiteral("(%1)").arg(TimeToString(0, Options.TimeFormat, 25)));
        ui->lblVideoTime->setText(TimeToString(0, Options.TimeFormat, 25));
    }
}

void TfrmMain::EnableWaveformControls(bool value)
{
    Debug(QStringLiteral("Setting waveform controls to ") + Flag(value));
    EnableGroup(egWaveform, value);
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
    UpdateWindowTitle();
}

void TfrmMain::ArrangeVisualPanels(bool video, bool waveform)
{
    if (ShownWorkspace() == TWorkspaceMode::wsmAlternative) {
        // The waveform's remembered size is its height here; the controls above it always show.
        const int controls = ui->lyoVisualControls->height();
        if (!waveform && !ui->lyoWaveform->isHidden() && ui->lyoWaveform->height() > 0)
            Options.WaveformWidth = static_cast<float>(ui->lyoWaveform->height());
        ui->lyoVideo->setVisible(video);
        ui->lyoWaveform->setVisible(waveform);
        ui->lyoVisual->setVisible(video || waveform);
        QTimer::singleShot(0, this, [this, controls, waveform] {
        QList<int> sizes = ui->sptSplitterVideo->sizes();
        if (sizes.size() == 3) {
            const int total = sizes[0] + sizes[1] + sizes[2];
            // The remembered size never takes more than a third of the column from the rows.
            const int visual = controls + (waveform ? std::min(static_cast<int>(Options.WaveformWidth), total / 3) : 0);
            sizes[2] = visual;
            sizes[1] = std::max(ui->lyoEditor->minimumSizeHint().height(), ui->lyoEditor->minimumHeight());
            sizes[0] = std::max(total - sizes[1] - visual, 1);
            ui->sptSplitterVideo->setSizes(sizes);
        }
        });
        return;
    }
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

TWorkspaceMode TfrmMain::ShownWorkspace() const
{
    return findChild<QSplitter*>(QStringLiteral("lyoDummy")) ? TWorkspaceMode::wsmAlternative
                                                              : TWorkspaceMode::wsmClassic;
}

void TfrmMain::SetWorkspaceMode(TWorkspaceMode mode)
{
    WorkspaceMode = mode;
    if (mode == ShownWorkspace())
        return;
    const bool video = Action(QStringLiteral("actVideoPreview"))->isChecked();
    const bool waveform = Action(QStringLiteral("actWaveform"))->isChecked();
    auto* visualLayout = static_cast<QBoxLayout*>(ui->lyoVisual->layout());
    if (mode == TWorkspaceMode::wsmAlternative) {
        FClassicWidth = width();
        // A splitter across the window: the video on the left, the rows, editor and waveform right.
        // Beside the video the editor's lists give up their wide minimums and stand in two rows, so the
        // video keeps its width and the window still fits. A maximum bounds the minimum the layout takes
        // from the contents, so each list stays usable.
        for (QComboBox* box : ui->lyoEditorToolTop->findChildren<QComboBox*>()) {
            if (box == ui->cboFormat)
                continue;
            box->setProperty("classicMinimumWidth", box->minimumWidth());
            box->setProperty("classicMaximumWidth", box->maximumWidth());
            box->setMinimumWidth(0);
            box->setMaximumWidth(box == ui->cboEncoding ? 160 : 90);
        }
        SplitEditorTools(true);
        auto* across = new QSplitter(Qt::Horizontal, ui->lyoClient);
        across->setObjectName(QStringLiteral("lyoDummy"));
        across->setHandleWidth(2);
        across->setChildrenCollapsible(false);
        delete ui->lyoClientLayout->replaceWidget(ui->sptSplitterVideo, across); // the old item is ours to free
        across->addWidget(ui->lyoVideo);
        across->addWidget(ui->sptSplitterVideo);
        across->setStretchFactor(0, 0);
        across->setStretchFactor(1, 1);
        across->show();
        ui->lyoVideo->show();
        // The splitter takes about the window's width; sized again once it has its place there.
        across->setSizes({350, std::max(width() - 352, 1)});
        QTimer::singleShot(0, across, [across] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (across->width() > 400)
                across->setSizes({350, across->width() - 352});
        });
        // The move of the panels widens the window for a moment: it goes back to the width it had.
        QTimer::singleShot(0, this, [this] {
            QTimer::singleShot(0, this, [this] {
                if (ShownWorkspace() == TWorkspaceMode::wsmAlternative && width() > FClassicWidth && !isMaximized()
                    && !isFullScreen())
                    resize(std::max(FClassicWidth, minimumSizeHint().width()), height());
            });
        });
        ui->sptSplitterVideo->addWidget(ui->lyoVisual); // last: below the grid and editor
        ui->sptSplitterVideo->setStretchFactor(0, 1);
        ui->sptSplitterVideo->setStretchFactor(1, 0);
        ui->sptSplitterVideo->setStretchFactor(2, 0);
        visualLayout->removeWidget(ui->lyoVisualControls);
        visualLayout->insertWidget(0, ui->lyoVisualControls);
        ui->lyoVisual->setMinimumHeight(ui->lyoVisualControls->minimumHeight());
    } else {
        QSplitter* across = findChild<QSplitter*>(QStringLiteral("lyoDummy"));
        ui->sptSplitterVisual->insertWidget(0, ui->lyoVideo);
        ui->sptSplitterVideo->insertWidget(0, ui->lyoVisual);
        ui->sptSplitterVideo->setStretchFactor(0, 0);
        ui->sptSplitterVideo->setStretchFactor(1, 1);
        ui->sptSplitterVideo->setStretchFactor(2, 0);
        delete ui->lyoClientLayout->replaceWidget(across, ui->sptSplitterVideo);
        ui->sptSplitterVideo->show();
        delete across;
        visualLayout->removeWidget(ui->lyoVisualControls);
        visualLayout->addWidget(ui->lyoVisualControls);
        ui->lyoVisual->setMinimumHeight(158);
        for (QComboBox* box : ui->lyoEditorToolTop->findChildren<QComboBox*>())
            if (box->property("classicMinimumWidth").isValid()) {
                box->setMinimumWidth(box->property("classicMinimumWidth").toInt());
                box->setMaximumWidth(box->property("classicMaximumWidth").toInt());
            }
        SplitEditorTools(false);
        // A window the other arrangement made wider goes back to the width it had.
        if (FClassicWidth > 0 && width() > FClassicWidth && !isMaximized() && !isFullScreen())
            resize(std::max(FClassicWidth, minimumSizeHint().width()), height());
    }
    ArrangeVisualPanels(video, waveform);
    for (const char* name : {"actViewWorkspaceClassic", "actViewWorkspaceAlternative"})
        if (QAction* a = Action(QLatin1String(name)))
            a->setChecked(QLatin1String(name) == QLatin1String(mode == TWorkspaceMode::wsmAlternative
                                                                     ? "actViewWorkspaceAlternative"
                                                                     : "actViewWorkspaceClassic"));
    // The panels moved: Tab follows their new places.
    SetLayoutTabOrder(centralWidget());
    FormResize();
}

void TfrmMain::SplitEditorTools(bool twoRows)
{
    QHBoxLayout* first = FEditorToolRows[0];
    QHBoxLayout* second = FEditorToolRows[1];
    if (!first || !second || twoRows == (second->count() > 0))
        return;
    if (twoRows) {
        const int from = first->indexOf(ui->cboStyle);
        while (from >= 0 && first->count() > from)
            second->addItem(first->takeAt(from));
        first->addStretch(1);
    } else {
        delete first->takeAt(first->count() - 1); // the first row's closing stretch
        while (second->count() > 0)
            first->addItem(second->takeAt(0));
    }
    // Two rows of lists need more than the one row's height.
    ui->lyoEditorToolTop->setMaximumHeight(twoRows ? QWIDGETSIZE_MAX : 46);
}

void TfrmMain::MakeEditorToolRows()
{
    // The editor's top tools as a first row, and a second row the alternative workspace fills.
    QLayout* row = ui->lyoEditorToolTop->layout();
    QList<QLayoutItem*> items;
    while (QLayoutItem* item = row->takeAt(0))
        items << item;
    delete row;
    ui->lyoEditorToolTopLayout = nullptr;
    auto* rows = new QVBoxLayout(ui->lyoEditorToolTop);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    for (QHBoxLayout*& r : FEditorToolRows) {
        r = new QHBoxLayout;
        rows->addLayout(r);
    }
    for (QLayoutItem* item : items)
        FEditorToolRows[0]->addItem(item);
}

void TfrmMain::ConnectWorkspaceActions()
{
    // The editor's lists are as wide as their layout gives them, never as their longest entry (a
    // format or encoding name), so the window fits a 1024 x 768 screen in either workspace.
    for (QComboBox* box : ui->lyoEditorToolTop->findChildren<QComboBox*>())
        if (box->sizeAdjustPolicy() != QComboBox::AdjustToMinimumContentsLengthWithIcon) {
            box->setMinimumContentsLength(5);
            box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        }
    // Only the format box shows its whole entry, whichever is chosen; the others give way to it.
    QComboBox* format = ui->cboFormat;
    const auto fitFormat = [format] {
        QStyleOptionComboBox option;
        option.initFrom(format);
        const QSize text(format->fontMetrics().horizontalAdvance(format->currentText()), format->fontMetrics().height());
        format->setMinimumWidth(format->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, format).width());
    };
    fitFormat();
    connect(format, &QComboBox::currentIndexChanged, this, fitFormat);
    // One of the two is always checked; checking one (from the menu or the settings file) applies it.
    auto* group = new QActionGroup(this);
    const std::pair<const char*, TWorkspaceMode> modes[] = {{"actViewWorkspaceClassic", TWorkspaceMode::wsmClassic},
        {"actViewWorkspaceAlternative", TWorkspaceMode::wsmAlternative}};
    for (const auto& [name, mode] : modes) {
        QAction* a = Action(QLatin1String(name));
        a->setCheckable(true);
        a->setChecked(mode == TWorkspaceMode::wsmClassic);
        group->addAction(a);
        connect(a, &QAction::toggled, this, [this, mode = mode](bool checked) {
            if (checked)
                SetWorkspaceMode(mode);
        });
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
