/*
 * Checks that the main window's tool actions open the batch convert and join, output settings,
 * custom export and scene changes dialogs in the expected state, that a join's output is loaded
 * into the window, and that a language file renames the captions of those dialogs. The fixture
 * builds the main window against the engine library and installs both message hooks, so no
 * question waits for a user. WhileOpen queues its check before triggering, so the check runs
 * inside the dialog's modal loop. While a dialog is open its global pointer is set, and once the
 * dialog is closed the pointer is back to null.
 */
#include <gtest/gtest.h>

#include "app/languagetable.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "common/testenv.h"
#include "controls/listfill.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "tools/batchconvert.h"
#include "tools/customformat.h"
#include "tools/outputsettings.h"
#include "tools/scenechanges.h"
#include "tools/toolmessages.h"

#include "ui_frmbatchconvert.h"
#include "ui_frmcustomformat.h"
#include "ui_frmscenechanges.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The main window with its tool actions; each test opens a dialog from its action and looks at it
// while it is shown modally.
class ToolActions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every general question is answered No, so nothing the window asks can block the test.
        SetMessageHook([](TMessageKind, const QString&) { return TMessageAnswer::No; });
        // Tool messages are only collected, and true is returned; AJoinedFileOpensInTheMainWindow
        // expects none to arrive.
        SetToolMessageHook([this](TToolMessageKind, const QString& text) {
            ToolMessages << text;
            return true;
        });
        // The engine library is found under the build's CaptionCore folder, by the platform's
        // library file name.
        Form = new TfrmMain({}, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
        ASSERT_TRUE(Form->Started());
    }
    void TearDown() override
    {
        Form->close();
        delete Form;
        // The hooks are cleared only after the window is deleted, because closing can still raise
        // a message.
        SetToolMessageHook({});
        SetMessageHook({});
    }

    // Triggers the action; inspect runs once the dialog is up and must close it.
    void WhileOpen(const char* action, const std::function<void()>& inspect)
    {
        bool ran = false;
        // A zero-delay timer fires only once an event loop runs, which here is the modal loop of
        // the dialog opened by the trigger below. If the action opens no modal dialog, the timer
        // does not fire before trigger returns, and ran stays false.
        QTimer::singleShot(0, Form, [&] {
            ran = true;
            inspect();
        });
        Form->Action(action)->trigger();
        EXPECT_TRUE(ran) << action;
    }

    TfrmMain* Form = nullptr;
    QStringList ToolMessages;
};

TEST_F(ToolActions, BatchToolsOpenOnTheirPagesOnce)
{
    const struct {
        const char* action;
        int tab;
        const char* apply;
    } cases[] = {{"actBatchConvert", 0, "Convert!"}, {"actJoinSubtitles", 1, "Join!"}};
    for (const auto& c : cases) {
        // Both batch actions are enabled with no document open.
        ASSERT_TRUE(Form->Action(c.action)->isEnabled());
        WhileOpen(c.action, [&] {
            ASSERT_NE(frmBatchConvert, nullptr);
            EXPECT_EQ(frmBatchConvert->Form()->tabMain->currentIndex(), c.tab);
            EXPECT_EQ(frmBatchConvert->Form()->btnApply->text(), c.apply);
            TfrmBatchConvert* open = frmBatchConvert;
            // A second trigger brings the open dialog forward instead of making another.
            Form->Action(c.action)->trigger();
            EXPECT_EQ(frmBatchConvert, open);
            frmBatchConvert->reject();
        });
        // A rejected dialog resets its global pointer, so the next trigger builds a fresh one.
        EXPECT_EQ(frmBatchConvert, nullptr);
    }
}

TEST_F(ToolActions, OutputSettingsAndCustomExportOpen)
{
    WhileOpen("actOutputSettings", [] {
        ASSERT_NE(frmOutputSettings, nullptr);
        frmOutputSettings->reject();
    });
    EXPECT_EQ(frmOutputSettings, nullptr);

    // Custom export needs a document: it is disabled until four.srt is opened.
    EXPECT_FALSE(Form->Action("actSubtitleExportCustomText")->isEnabled());
    ASSERT_TRUE(Form->OpenSubtitleFile(TestDataPath("app/four.srt")));
    EXPECT_TRUE(Form->Action("actSubtitleExportCustomText")->isEnabled());
    WhileOpen("actSubtitleExportCustomText", [] {
        ASSERT_NE(frmCustomFormat, nullptr);
        frmCustomFormat->reject();
    });
    EXPECT_EQ(frmCustomFormat, nullptr);
}

TEST_F(ToolActions, SceneChangesWithoutAWaveformOfferOnlyExtraction)
{
    // Without waveform peaks there is nothing to import scene changes from.
    ASSERT_FALSE(Form->IsPeakDataLoaded());
    WhileOpen("actSceneChanges", [] {
        ASSERT_NE(frmSceneChanges, nullptr);
        // The dialog opens on tab 1 (extraction) because tab 0 is disabled.
        EXPECT_EQ(frmSceneChanges->Form()->tabMain->currentIndex(), 1);
        EXPECT_FALSE(frmSceneChanges->Form()->tabMain->isTabEnabled(0));
        EXPECT_FALSE(frmSceneChanges->Form()->btnImport->isEnabled());
        frmSceneChanges->reject();
    });
    EXPECT_EQ(frmSceneChanges, nullptr);
}

TEST_F(ToolActions, AJoinedFileOpensInTheMainWindow)
{
    QTemporaryDir dir;
    const QString output = dir.filePath("joined.srt");
    WhileOpen("actJoinSubtitles", [&] {
        ASSERT_NE(frmBatchConvert, nullptr);
        // two.srt and four.srt are joined; the window later holds 6 rows, the two files together.
        frmBatchConvert->PrepareJoinList({TestDataPath("app/two.srt"), TestDataPath("app/four.srt")});
        frmBatchConvert->Form()->edtOutputFileName->setText(output);
        SelectFormatIndex(frmBatchConvert->Form()->cboFormat, 25);
        frmBatchConvert->btnApplyClick();
        // Apply may already have closed the dialog while loading the result; reject is only called
        // if it is still visible.
        if (frmBatchConvert->isVisible())
            frmBatchConvert->reject();
    });
    EXPECT_TRUE(ToolMessages.isEmpty()) << ToolMessages.join('\n').toStdString();
    EXPECT_EQ(Subtitles->Count(), 6);
    // The joined output file becomes the window's original file.
    EXPECT_EQ(SubtitleInfo.Original.FileName, output);
}

TEST_F(ToolActions, LanguageFilesReachTheDialogsCaptions)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("lang.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Spanish captions, grouped by dialog section, plus shared General entries for More, Less and
    // Close.
    file.write(R"(<?xml version="1.0" encoding="utf-8"?>
<X><Language>
  <BatchConvert><TabJoin>Unir</TabJoin><FileName>Archivo</FileName><btnConvert>Convertir!</btnConvert>
    <btnJoin>Unir!</btnJoin><ScanFolder>Buscar carpeta...</ScanFolder><LoadAfterJoin>Abrir</LoadAfterJoin></BatchConvert>
  <CustomFormat><Editor>Editor2</Editor><Frames>Cuadros</Frames></CustomFormat>
  <SceneChanges><Seconds>Segundos</Seconds><Extract>Extraer</Extract></SceneChanges>
  <General><More>Mas &gt;</More><Less>Menos &lt;</Less><Close>Cerrar</Close></General>
</Language></X>)");
    file.close();

    // These dialogs are built directly rather than through actions, so they are read without a
    // modal loop and are destroyed at the end of the test.
    TfrmBatchConvert batch(Form);
    ReadLanguageFor(TLanguageLoader::BatchConvert, &batch, file.fileName());
    auto* b = batch.Form();
    EXPECT_EQ(b->tabMain->tabText(1), "Unir");
    EXPECT_EQ(b->grdBatch->horizontalHeaderItem(1)->text(), "Archivo");
    // One FileName entry names column 1 of both the batch grid and the join grid.
    EXPECT_EQ(b->grdJoin->horizontalHeaderItem(1)->text(), "Archivo");
    EXPECT_EQ(b->btnApply->text(), "Convertir!");
    EXPECT_EQ(b->btnCancel->text(), "Cerrar");
    EXPECT_EQ(b->btnSelectFolder->text(), "Buscar carpeta...");
    EXPECT_EQ(b->chkLoadAfterJoin->text(), "Abrir");
    // Switching to the join tab swaps Apply's text to the btnJoin entry.
    b->tabMain->setCurrentIndex(1);
    EXPECT_EQ(b->btnApply->text(), "Unir!");

    TfrmCustomFormat custom(*Subtitles, Form);
    ReadLanguageFor(TLanguageLoader::CustomFormat, &custom, file.fileName());
    // The XML entities decode to the plain > and < characters.
    EXPECT_EQ(custom.Form()->btnMore->text(), "Mas >");
    EXPECT_EQ(custom.Form()->rdoFrames->text(), "Cuadros");
    // Clicking More toggles the button to its Less caption.
    custom.Form()->btnMore->click();
    EXPECT_EQ(custom.Form()->btnMore->text(), "Menos <");
    EXPECT_EQ(custom.Form()->tabMain->tabText(1), "Editor2");

    TfrmSceneChanges scenes(nullptr, "25", Form);
    ReadLanguageFor(TLanguageLoader::SceneChanges, &scenes, file.fileName());
    // The control keeps its mnemonic letter when the new text has it.
    EXPECT_EQ(scenes.Form()->rdbSeconds->text(), "&Segundos");
    EXPECT_EQ(scenes.Form()->tabMain->tabText(1), "Extraer");
    EXPECT_EQ(scenes.Form()->btnClose->text(), "Cerrar");
}

} // namespace
