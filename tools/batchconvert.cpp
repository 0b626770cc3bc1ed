#include "tools/batchconvert.h"

#include "controls/listfill.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/enginebridge.h"
#include "core/enginebusy.h"
#include "tools/filedialogs.h"
#include "util/mediaext.h"
#include "tools/toolmessages.h"
#include "util/sysutils.h"
#include "util/textfile.h"

#include "ui_frmbatchconvert.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QSet>

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

TfrmBatchConvert* frmBatchConvert = nullptr;

namespace {

// Media files are never taken for subtitles, whatever the engine's detection would say.
bool IsMediaFile(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return !suffix.isEmpty() && isVideoFile(u'.' + suffix.toLower());
}

QString SamePath(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + u'/' + info.fileName();
}

// "name (2).ext", "name (3).ext", ... until the name is free in this run.
QString NumberedName(const QString& fileName, const QSet<QString>& taken)
{
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = info.dir().filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
        if (!taken.contains(SamePath(candidate)))
            return candidate;
    }
}

QStringList SupportedFilesFilter()
{
    QStringList entries;
    for (const TDialogFilterEntry& e : Engine->DialogFilterEntries(ToolText("AllSupportedFiles"))) {
        QString caption = e.Caption;
        const qsizetype open = caption.lastIndexOf(QLatin1String(" ("));
        if (open > 0)
            caption.truncate(open);
        entries << caption.trimmed() + QStringLiteral(" (") + QString(e.Patterns).replace(u';', u' ') + u')';
    }
    entries << LanguageFilter("PlainTextFiles", QStringLiteral("*.txt"));
    return entries;
}

} // namespace

TfrmBatchConvert::TfrmBatchConvert(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::frmBatchConvert)
{
    ui->setupUi(this);
    FormCreate();
}

TfrmBatchConvert::~TfrmBatchConvert()
{
    delete ui;
}

void TfrmBatchConvert::FormCreate()
{
    for (QTableWidget* grid : {ui->grdBatch, ui->grdJoin}) {
        grid->setColumnCount(5);
        grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        grid->horizontalHeader()->resizeSection(0, 24);
        grid->verticalHeader()->hide();
        grid->viewport()->setAcceptDrops(true);
        grid->viewport()->installEventFilter(this);
        connect(grid, &QTableWidget::itemChanged, this, [this, grid](QTableWidgetItem* item) {
            if (item->column() != 0)
                return;
            const bool checked = item->checkState() == Qt::Checked;
            if (grid == ui->grdBatch && item->row() < FQueue.size())
                FQueue[item->row()].Checked = checked;
            else if (grid == ui->grdJoin && item->row() < FJoin.size())
                FJoin[item->row()].Checked = checked;
        });
    }
    Q_ASSERT(Engine);
    FillComboWithFormats(ui->cboFormat, Engine->FormatsCount(), [](int index) {
        QString description, extensions;
        return Engine->GetFormatInfo(index, description, extensions) ? description : QString();
    });
    FillComboWithEncodings(ui->cboEncoding);
    for (QComboBox* box : {ui->cbeFromFPS, ui->cbeToFPS, ui->cbeFPS}) {
        FillComboWithFPS(box, true);
        box->setCurrentText(SingleToStr(23.976f));
    }
    ApplyCaptions();
    connect(this, &TfrmBatchConvert::CaptionsChanged, this, [this] { ApplyCaptions(); });

    connect(ui->tabMain, &QTabWidget::currentChanged, this, [this] { tabMainChange(); });
    connect(ui->btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(ui->btnSelectAll, &QPushButton::clicked, this, [this] { btnSelectAllClick(); });
    connect(ui->btnInvert, &QPushButton::clicked, this, [this] { btnInvertClick(); });
    connect(ui->btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    connect(ui->btnAddFile, &QPushButton::clicked, this, [this] { btnAddFileClick(); });
    connect(ui->btnSelectFolder, &QPushButton::clicked, this, [this] { btnSelectFolderClick(); });
    connect(ui->btnSelectOutput, &QPushButton::clicked, this, [this] {
        const QString folder = AskFolder(this, ui->edtFolder->text());
        if (!folder.isEmpty())
            ui->edtFolder->setText(QDir::toNativeSeparators(folder) + QDir::separator());
    });
    connect(ui->btnOutputFileName, &QPushButton::clicked, this, [this] {
        // The replace question comes with the join, once the format's extension is on the name.
        TFileDialogRequest request;
        request.TitleKey = "OutputFileTitle";
        request.Filters = SupportedFilesFilter();
        request.Start = ui->edtOutputFileName->text();
        request.Mode = QFileDialog::AnyFile;
        request.Save = true;
        const QStringList names = AskFileNames(this, request);
        const QString name = names.isEmpty() ? QString() : names.first();
        if (!name.isEmpty())
            ui->edtOutputFileName->setText(name);
    });
    tabMainChange();
}

void TfrmBatchConvert::tabMainChange()
{
    SetCtrlsToTab();
}

void TfrmBatchConvert::SetCtrlsToTab()
{
    const bool join = ui->tabMain->currentWidget() == ui->tabJoin;
    (join ? ui->lyoJoinButtons : ui->lyoConvertButtons)->addWidget(ui->wdgListButtons);
    (join ? ui->lyoJoinShared : ui->lyoConvertShared)->addWidget(ui->wdgSharedOutput);
    ui->btnApply->setText(join ? sJoin : sConvert);
    ui->prbProgress->setValue(0);
    Report(QString());
}

void TfrmBatchConvert::ApplyCaptions()
{
    ui->grdBatch->setHorizontalHeaderLabels({QString(), scFileName, scSize, scFormat, QString()});
    ui->grdJoin->setHorizontalHeaderLabels({QString(), scJoinFileName, scJoinSize, scJoinFormat, scJoinFPS});
    ui->btnApply->setText(ui->tabMain->currentWidget() == ui->tabJoin ? sJoin : sConvert);
    ui->btnCancel->setText(FRunning ? sCancel : sClose);
}

QTableWidget* TfrmBatchConvert::CurrentGrid() const
{
    return ui->tabMain->currentWidget() == ui->tabJoin ? ui->grdJoin : ui->grdBatch;
}

void TfrmBatchConvert::Report(const QString& text)
{
    FLastResult = text;
    ui->lblStatus->setText(text);
}

QList<TQueueItem> TfrmBatchConvert::Prepare(const QStringList& names)
{
    // Detection reads each file's head, which for a folder of many files (or a slow disk) takes long:
    // it runs off the window's thread, the bar moving and Cancel stopping it. The automatic backup
    // waits meanwhile.
    const TEngineBusy busy;
    std::vector<int32_t> formats(size_t(names.size()), 0);
    std::atomic<int> looked = 0;
    ui->prbProgress->setRange(0, std::max<int>(1, names.size()) * 1000);
    ui->prbProgress->setValue(0);
    SetRunning(true, true);
    FStep = 0;
    OffThread([&] {
        for (int i = 0; i < names.size() && !FCancel; ++i) {
            FStep = i;
            FShare = 0;
            if (!IsMediaFile(names[i]) && QFileInfo(names[i]).isFile())
                formats[size_t(i)] = Engine->GetFileFormat(names[i]);
            if (!FCancel)
                looked = i + 1;
        }
    });
    // A Cancel that came once every file was looked at stopped nothing.
    const bool cancelled = FCancel && looked < names.size();
    FCancel = false;
    SetRunning(false, false);
    QList<TQueueItem> items;
    for (int i = 0; i < looked; ++i) {
        const QString format = formats[size_t(i)] > 0 ? Engine->GetFormatName(formats[size_t(i)]) : QString();
        if (format.isEmpty())
            continue;
        const QFileInfo info(names[i]);
        TQueueItem item;
        item.FileName = info.absoluteFilePath();
        item.Size = FormatBytesSize(static_cast<int32_t>(std::min<int64_t>(info.size(), INT32_MAX)));
        item.Format = format;
        items << item;
    }
    ui->prbProgress->setValue(ui->prbProgress->maximum());
    const int skipped = static_cast<int>(looked - items.size());
    const QString summary = skipped == 0 ? sFilesAdded.arg(items.size()) : sFilesLeftOut.arg(items.size()).arg(skipped);
    Report(cancelled ? sCancelled.arg(summary) : summary);
    return items;
}

void TfrmBatchConvert::OffThread(const std::function<void()>& work)
{
    FShare = 0;
    Engine->SetWatch([this](int32_t permille) {
        FShare = permille;
        return !FCancel;
    });
    std::atomic<bool> done = false;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            // out of memory for a huge file: what the work left undone counts as failed
        }
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer tick;
    connect(&tick, &QTimer::timeout, &loop, [this] { ui->prbProgress->setValue(FStep * 1000 + FShare); });
    tick.start(25);
    while (!done)
        loop.exec();
    worker.join();
    Engine->SetWatch(nullptr);
}

int TfrmBatchConvert::PrepareQueueList(const QStringList& names)
{
    const QList<TQueueItem> items = Prepare(names);
    FQueue << items;
    RefreshGrids();
    return static_cast<int>(items.size());
}

int TfrmBatchConvert::PrepareJoinList(const QStringList& names)
{
    const QList<TQueueItem> items = Prepare(names);
    const float fps = StrToSingle(ui->cbeFPS->currentText(), 0.0f);
    for (const TQueueItem& q : items)
        FJoin << TJoinItem{true, q.FileName, q.Size, q.Format, fps};
    RefreshGrids();
    return static_cast<int>(items.size());
}

int TfrmBatchConvert::ScanFolder(const QString& folder)
{
    QStringList names;
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        names << dir.filePath(entry);
    return CurrentGrid() == ui->grdJoin ? PrepareJoinList(names) : PrepareQueueList(names);
}

void TfrmBatchConvert::RefreshGrids()
{
    auto fill = [](QTableWidget* grid, int rows, const std::function<QStringList(int)>& cells,
                   const std::function<bool(int)>& checked, const std::function<bool(int)>& failed) {
        const QSignalBlocker block(grid);
        grid->setUpdatesEnabled(false);
        grid->setRowCount(rows);
        for (int r = 0; r < rows; ++r) {
            auto* tick = new QTableWidgetItem;
            tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            tick->setCheckState(checked(r) ? Qt::Checked : Qt::Unchecked);
            grid->setItem(r, 0, tick);
            const QStringList values = cells(r);
            for (int c = 0; c < values.size(); ++c) {
                auto* cell = new QTableWidgetItem(values[c]);
                cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                if (failed(r))
                    cell->setForeground(Qt::red);
                grid->setItem(r, c + 1, cell);
            }
        }
        grid->setUpdatesEnabled(true);
    };
    fill(ui->grdBatch, static_cast<int>(FQueue.size()),
         [this](int r) { return QStringList{FQueue[r].FileName, FQueue[r].Size, FQueue[r].Format, FQueue[r].Time}; },
         [this](int r) { return FQueue[r].Checked; }, [this](int r) { return FQueue[r].Failed; });
    fill(ui->grdJoin, static_cast<int>(FJoin.size()),
         [this](int r) { return QStringList{FJoin[r].FileName, FJoin[r].Size, FJoin[r].Format, SingleToStr(FJoin[r].FPS)}; },
         [this](int r) { return FJoin[r].Checked; }, [](int) { return false; });
}

void TfrmBatchConvert::btnSelectAllClick()
{
    if (CurrentGrid() == ui->grdJoin)
        for (TJoinItem& j : FJoin)
            j.Checked = true;
    else
        for (TQueueItem& q : FQueue)
            q.Checked = true;
    RefreshGrids();
}

void TfrmBatchConvert::btnInvertClick()
{
    if (CurrentGrid() == ui->grdJoin)
        for (TJoinItem& j : FJoin)
            j.Checked = !j.Checked;
    else
        for (TQueueItem& q : FQueue)
            q.Checked = !q.Checked;
    RefreshGrids();
}

void TfrmBatchConvert::btnRemoveClick()
{
    const int row = CurrentGrid()->currentRow();
    if (CurrentGrid() == ui->grdJoin) {
        if (row < 0 || row >= FJoin.size())
            return;
        FJoin.removeAt(row);
    } else {
        if (row < 0 || row >= FQueue.size())
            return;
        FQueue.removeAt(row);
    }
    RefreshGrids();
}

void TfrmBatchConvert::btnAddFileClick()
{
    TFileDialogRequest request;
    request.TitleKey = "AddFilesTitle";
    request.Filters = SupportedFilesFilter();
    request.Mode = QFileDialog::ExistingFiles;
    const QStringList names = AskFileNames(this, request);
    if (names.isEmpty())
        return;
    if (CurrentGrid() == ui->grdJoin)
        PrepareJoinList(names);
    else
        PrepareQueueList(names);
}

void TfrmBatchConvert::btnSelectFolderClick()
{
    const QString folder = AskFolder(this, QString());
    if (folder.isEmpty())
        return;
    ScanFolder(folder);
}

bool TfrmBatchConvert::eventFilter(QObject* watched, QEvent* event)
{
    const bool batch = watched == ui->grdBatch->viewport();
    if (!batch && watched != ui->grdJoin->viewport())
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (!FRunning && drag->mimeData()->hasUrls()) {
            drag->setDropAction(Qt::LinkAction);
            drag->accept();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        QStringList names;
        for (const QUrl& url : drop->mimeData()->urls())
            if (url.isLocalFile())
                names << url.toLocalFile();
        drop->setDropAction(Qt::LinkAction);
        drop->accept();
        if (batch)
            PrepareQueueList(names);
        else
            PrepareJoinList(names);
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}

bool TfrmBatchConvert::ReadFPS(QComboBox* box, float& fps)
{
    fps = StrToSingle(box->currentText(), 0.0f);
    if (fps > 0.0f)
        return true;
    box->setFocus();
    ToolMessage(this, sBadFrameRate.arg(box->currentText()));
    return false;
}

void TfrmBatchConvert::SetRunning(bool running, bool cancellable)
{
    FRunning = running;
    ui->tabMain->setEnabled(!running);
    ui->btnApply->setEnabled(!running);
    ui->btnCancel->setEnabled(!running || cancellable);
    ui->btnCancel->setText(running ? sCancel : sClose);
}

void TfrmBatchConvert::btnApplyClick()
{
    if (FRunning)
        return;
    if (ui->tabMain->currentWidget() == ui->tabJoin)
        RunJoin();
    else
        RunConvert();
}

void TfrmBatchConvert::RunConvert()
{
    QString folder = ui->edtFolder->text().trimmed();
    if (folder.isEmpty()) {
        ui->edtFolder->setFocus();
        ToolMessage(this, sChooseFolder);
        return;
    }
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        ui->edtFolder->setFocus();
        ToolMessage(this, sFolderNotCreated.arg(folder));
        return;
    }
    float fromFPS = 0, toFPS = 0;
    if (!ReadFPS(ui->cbeFromFPS, fromFPS) || !ReadFPS(ui->cbeToFPS, toFPS))
        return;
    const int32_t format = SelectedFormatIndex(ui->cboFormat);
    const int32_t codePage = SelectedCodePage(ui->cboEncoding);
    if (!folder.endsWith(u'/') && !folder.endsWith(QDir::separator()))
        folder += u'/';

    // Neither a queued input nor a file this run wrote is ever written over.
    QSet<QString> taken;
    for (const TQueueItem& q : FQueue)
        taken.insert(SamePath(q.FileName));

    // The automatic backup stays away from the engine while the run lets events through.
    const TEngineBusy busy;
    if (!busy.Acquired()) {
        ToolMessage(this, sConvertBusy);
        return;
    }
    QElapsedTimer run;
    run.start();
    ui->prbProgress->setRange(0, std::max<int>(1, FQueue.size()) * 1000);
    ui->prbProgress->setValue(0);
    SetRunning(true, true);
    const int ticked = static_cast<int>(std::count_if(FQueue.cbegin(), FQueue.cend(), [](const TQueueItem& q) { return q.Checked; }));
    int converted = 0, failed = 0, renamed = 0;
    int i = 0;
    for (; i < FQueue.size() && !FCancel; ++i) {
        TQueueItem& item = FQueue[i];
        FStep = i;
        if (item.Checked) {
            QElapsedTimer one;
            one.start();
            QString output = folder + FixFileName(QFileInfo(item.FileName).fileName(), format);
            const bool clash = taken.contains(SamePath(output));
            if (clash)
                output = NumberedName(output, taken);
            // Read and written off the window's thread: a large file neither freezes the dialog nor
            // holds Cancel back. A stopped save leaves no file behind.
            enum { Missing, NotLoaded, NotSaved, Saved } outcome = Missing;
            const QString input = item.FileName;
            OffThread([&] {
                if (!QFileInfo(input).isFile())
                    outcome = Missing;
                else if (!Engine->LoadSubtitle(input, fromFPS, 0, -1, false))
                    outcome = NotLoaded;
                else
                    outcome = Engine->SaveSubtitle(output, format, toFPS, codePage, -1, -1, nullptr) ? Saved : NotSaved;
                Engine->CloseSubtitle();
            });
            if (FCancel && outcome != Saved)
                break; // stopped in the middle of this file: it is neither converted nor failed
            item.Failed = outcome != Saved;
            if (outcome == Saved) {
                taken.insert(SamePath(output));
                item.Time = QStringLiteral("%1s").arg(one.elapsed() / 1000);
                if (clash) {
                    item.Time = sSavedAs.arg(item.Time, QFileInfo(output).fileName());
                    ++renamed;
                }
                item.Checked = false;
                ++converted;
            } else {
                item.Time = outcome == Missing ? sMissing : outcome == NotLoaded ? sNotLoaded : sNotSaved;
                ++failed;
            }
        }
        ui->prbProgress->setValue((i + 1) * 1000);
        QApplication::processEvents();
    }
    // A Cancel that came once the last file was done stopped nothing.
    const bool cancelled = FCancel && i < FQueue.size();
    FCancel = false;
    QString summary = sConverted.arg(converted).arg(ticked).arg(failed).arg(run.elapsed() / 1000);
    if (cancelled)
        summary = sCancelled.arg(summary);
    if (renamed > 0)
        summary = sRenamed.arg(summary, QString::number(renamed));
    RefreshGrids();
    SetRunning(false, false);
    Report(summary);
    ToolMessage(this, summary);
}

void TfrmBatchConvert::RunJoin()
{
    QList<TJoinItem> ticked;
    for (const TJoinItem& j : FJoin)
        if (j.Checked)
            ticked << j;
    if (ticked.size() < 2) {
        ToolMessage(this, sFewFiles);
        return;
    }
    if (ui->edtOutputFileName->text().trimmed().isEmpty()) {
        ui->edtOutputFileName->setFocus();
        ToolMessage(this, sChooseOutput);
        return;
    }
    float fps = 0, toFPS = 0;
    if (!ReadFPS(ui->cbeFPS, fps) || !ReadFPS(ui->cbeToFPS, toFPS))
        return;
    const int32_t format = SelectedFormatIndex(ui->cboFormat);
    const int32_t codePage = SelectedCodePage(ui->cboEncoding);
    const QString output = FixFileName(ui->edtOutputFileName->text().trimmed(), format);
    for (const TJoinItem& j : ticked)
        if (SamePath(j.FileName) == SamePath(output)) {
            ui->edtOutputFileName->setFocus();
            ToolMessage(this, sOutputIsInput.arg(output));
            return;
        }
    if (QFileInfo::exists(output)
        && !ToolAskYesNo(this, sReplaceFile.arg(output)))
        return;

    // The joined document stays in the engine across processed events: the automatic backup must wait.
    // Released as soon as the engine document is closed: opening the joined file may ask to save the
    // open one first, and that save needs the engine.
    std::optional<TEngineBusy> busy(std::in_place);
    if (!busy->Acquired()) {
        ToolMessage(this, sJoinBusy);
        return;
    }
    SetRunning(true, false);
    ui->prbProgress->setRange(0, std::max<int>(0, ticked.size() - 1));
    Engine->CreateNewSubtitle();
    QStringList unloaded;
    for (int i = 0; i < ticked.size(); ++i) {
        const float rate = ticked[i].FPS > 0.0f ? ticked[i].FPS : fps;
        if (!Engine->LoadSubtitle(ticked[i].FileName, rate, 0, -1, true))
            unloaded << ticked[i].FileName;
        ui->prbProgress->setValue(i);
        QApplication::processEvents();
    }
    bool saved = false;
    if (unloaded.size() == ticked.size()) {
        Report(sNoneLoaded);
        ToolMessage(this, FLastResult);
    } else if (!Engine->SaveSubtitle(output, format, toFPS, codePage, -1, -1, nullptr)) {
        Report(sUnableToSave.arg(output));
        ToolMessage(this, FLastResult);
    } else {
        saved = true;
    }
    Engine->CloseSubtitle();
    busy.reset();
    SetRunning(false, false);
    if (!saved)
        return;
    if (!unloaded.isEmpty()) {
        // A partial join is never opened as if it were whole.
        Report(sJoinedSome.arg(ticked.size() - unloaded.size())
                   .arg(ticked.size())
                   .arg(output, unloaded.join(u'\n')));
        ToolMessage(this, FLastResult);
        return;
    }
    Report(sJoined.arg(ticked.size()).arg(output));
    if (ui->chkLoadAfterJoin->isChecked()) {
        if (OnOpenFile)
            OnOpenFile(output);
        accept();
    }
}

void TfrmBatchConvert::reject()
{
    // While a scan or a conversion runs, closing only stops it.
    if (FRunning) {
        FCancel = true;
        return;
    }
    QDialog::reject();
}

void TfrmBatchConvert::closeEvent(QCloseEvent* event)
{
    if (FRunning) {
        FCancel = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
