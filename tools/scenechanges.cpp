/*
 * Builds a list of scene-change times from one of two pages and hands it to the waveform. The
 * import page holds text loaded from a file and read in the unit chosen by the radio buttons. The
 * extract page collects millisecond times from runs of the frame-analysis program, and those times
 * can be saved to a ".scenechange" file. btnImportClick reads whichever page is showing, stores
 * the times in FImported, passes them to the waveform when one was given, and accepts.
 */
#include "tools/scenechanges.h"

#include "controls/waveformdisplay.h"
#include "tools/filedialogs.h"
#include "tools/scenedetect.h"
#include "tools/toolmessages.h"
#include "util/sysutils.h"
#include "util/textfile.h"

#include "ui_frmscenechanges.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>

TfrmSceneChanges* frmSceneChanges = nullptr;

TfrmSceneChanges::TfrmSceneChanges(TQVWaveformDisplay* waveform, const QString& inputFPS, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::frmSceneChanges)
    , FWaveform(waveform)
    , FInputFPS(inputFPS)
{
    ui->setupUi(this);
    connect(ui->tabMain, &QTabWidget::currentChanged, this, [this] { SetCtrlsToTab(); });
    connect(ui->btnLoad, &QPushButton::clicked, this, [this] {
        // An empty name means the dialog was cancelled, and the box is left as it was.
        const QString name = AskOpenFileName(this, "OpenSceneChangesTitle", {QStringLiteral("*.txt, *.scenechange (*.txt *.scenechange)")});
        if (!name.isEmpty())
            LoadFile(name);
    });
    connect(ui->btnExtract, &QPushButton::clicked, this, [this] {
        TFileDialogRequest request;
        request.TitleKey = "OpenVideoTitle";
        request.Filters << QStringLiteral("*.* (*)");
        // The file dialog starts at the video set through SetOpenVideo; only the first chosen name
        // is used.
        request.Start = FOpenVideo;
        const QStringList names = AskFileNames(this, request);
        const QString name = names.isEmpty() ? QString() : names.first();
        if (!name.isEmpty())
            ExtractFromVideo(name);
    });
    connect(ui->btnSave, &QPushButton::clicked, this, [this] {
        // Save does nothing while the extract box is empty.
        if (ui->memSC->document()->isEmpty())
            return;
        TFileDialogRequest request;
        request.TitleKey = "SaveSceneChangesTitle";
        request.Filters << QStringLiteral("*.scenechange (*.scenechange)");
        request.Mode = QFileDialog::AnyFile;
        request.Save = true;
        request.ConfirmOverwrite = true;
        const QStringList names = AskFileNames(this, request);
        QString name = names.isEmpty() ? QString() : names.first();
        if (name.isEmpty())
            return;
        // A name typed without an extension gets the list's own; the dialog asked about the other name.
        if (QFileInfo(name).suffix().isEmpty()) {
            // For example, "cuts" is saved as "cuts.scenechange", while "cuts.txt" keeps its own
            // suffix and is saved as given. Answering no to the repeated question saves nothing.
            name += QStringLiteral(".scenechange");
            if (QFileInfo::exists(name)
                && !ToolAskYesNo(this, sReplaceFile.arg(name)))
                return;
        }
        SaveToFile(name);
    });
    connect(ui->btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSceneChanges::~TfrmSceneChanges()
{
    delete ui;
}

void TfrmSceneChanges::SetCtrlsToTab()
{
    // The shared buttons sit under the pages; nothing moves, but Save follows its box.
    ui->btnSave->setEnabled(!ui->memSC->document()->isEmpty());
}

bool TfrmSceneChanges::LoadFile(const QString& fileName)
{
    const QStringList lines = ReadTextFileLines(fileName);
    // An empty read counts as a failure only when the file is missing, so an existing empty file
    // clears the import box and returns true.
    if (lines.isEmpty() && !QFileInfo::exists(fileName)) {
        ToolMessage(this, sUnableToLoad.arg(fileName));
        return false;
    }
    // The import box is replaced, whereas extractions append to the extract box.
    ui->memTXT->setPlainText(lines.join(u'\n'));
    return true;
}

std::vector<int> TfrmSceneChanges::ExtractedTimes() const
{
    QStringList lines = ui->memSC->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    // Extract-box lines are always milliseconds, so no frame rate is needed and 0 is passed; lines
    // that are not whole numbers in range are dropped.
    return ImportSceneChangeLines(lines, TSceneUnit::Milliseconds, 0);
}

bool TfrmSceneChanges::ExtractFromVideo(const QString& videoFileName)
{
    // A range of 0 to 0 makes the progress dialog a busy indicator, and a minimum duration of 0
    // shows it at once.
    QProgressDialog busy(sLooking.arg(QFileInfo(videoFileName).fileName()), sCancel, 0, 0, this);
    busy.setWindowModality(Qt::WindowModal);
    busy.setMinimumDuration(0);
    busy.show();
    // The pages are disabled because the cancel callback processes events, and their buttons would
    // otherwise react during the run.
    ui->tabMain->setEnabled(false);
    // RunSceneDetect calls this on each poll. It lets Qt paint and deliver the Cancel click, then
    // reports whether Cancel was pressed.
    const TSceneDetectResult result = RunSceneDetect(SceneDetectProgram(), videoFileName, [&busy] {
        QApplication::processEvents();
        return busy.wasCanceled();
    });
    busy.close();
    ui->tabMain->setEnabled(true);
    if (result.Succeeded) {
        QStringList lines;
        for (const int t : ParseSceneDetectOutput(result.Output))
            lines << QString::number(t);
        // A second extraction adds its times after the first ones.
        if (!lines.isEmpty())
            ui->memSC->appendPlainText(lines.join(u'\n'));
        else
            ToolMessage(this, sNoneFound.arg(videoFileName));
    } else if (!result.Cancelled) {
        ToolMessage(this, sNoneExtracted.arg(videoFileName, result.ErrorText));
    }
    // Save is updated here because the tab-change handler does not run after an extraction.
    ui->btnSave->setEnabled(!ui->memSC->document()->isEmpty());
    return result.Succeeded;
}

bool TfrmSceneChanges::SaveToFile(const QString& fileName)
{
    // Saves what the extract box holds now, with its invalid lines dropped; FImported is not used.
    if (SaveSceneChangeFile(fileName, ExtractedTimes()))
        return true;
    ToolMessage(this, sUnableToSave.arg(fileName));
    return false;
}

void TfrmSceneChanges::btnImportClick()
{
    if (ui->tabMain->currentWidget() == ui->tabImport) {
        // Time (hh:mm:ss.zzz) is the unit when no other radio button is checked.
        TSceneUnit unit = TSceneUnit::Time;
        if (ui->rdbFrames->isChecked())
            unit = TSceneUnit::Frames;
        else if (ui->rdbSeconds->isChecked())
            unit = TSceneUnit::Seconds;
        else if (ui->rdbMS->isChecked())
            unit = TSceneUnit::Milliseconds;
        QStringList lines = ui->memTXT->toPlainText().split(u'\n', Qt::SkipEmptyParts);
        // An empty box closes the dialog and leaves FImported and the waveform unchanged.
        if (lines.isEmpty()) {
            accept();
            return;
        }
        // Frames are converted with the typed frame rate; text that StrToSingle cannot read gives
        // 23.976.
        FImported = ImportSceneChangeLines(lines, unit, StrToSingle(FInputFPS, 23.976f));
        // ImportSceneChangeLines removed the lines it rejected, so the box is rewritten to show
        // only the imported lines.
        ui->memTXT->setPlainText(lines.join(u'\n'));
    } else {
        if (ui->memSC->document()->isEmpty()) {
            accept();
            return;
        }
        FImported = ExtractedTimes();
    }
    // With no waveform, the times are still kept for Imported().
    if (FWaveform)
        FWaveform->SetSceneChangeList(FImported);
    accept();
}
