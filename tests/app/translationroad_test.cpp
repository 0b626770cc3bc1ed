// Translator mode through the main window: the original and its translation loaded by the user's own
// roads, one translation row changed, Save › Translation into the loaded translation file: that file
// comes back with that row's line alone changed.
#include <gtest/gtest.h>

#include "app/mainform.h"
#include "app/messages.h"
#include "app/timebox.h"
#include "common/testenv.h"
#include "common/windowtest.h"
#include "common/filebytes.h"
#include "core/document.h"
#include "core/projectfile.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

QString Fixture(const QString& name) { return TestDataPath(QStringLiteral("app/translation/") + name); }

// The lines of two texts that differ, as "was" / "now" pairs; lines added or removed show as empty.
QList<std::pair<QByteArray, QByteArray>> DifferentLines(const QByteArray& was, const QByteArray& now)
{
    const QList<QByteArray> a = was.split('\n'), b = now.split('\n');
    QList<std::pair<QByteArray, QByteArray>> diff;
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QByteArray x = i < a.size() ? a[i] : QByteArray(), y = i < b.size() ? b[i] : QByteArray();
        if (x != y)
            diff.append({x, y});
    }
    return diff;
}

class TranslationRoad : public TWindowTest<::testing::TestWithParam<const char*>> {
protected:
    // Closing asks about the original, which loading a translation marks modified: no save dialog then.
    void TearDown() override
    {
        Answer = TMessageAnswer::No;
        TWindowTest::TearDown();
    }

    // Runs the action; the file dialog it opens, if any, is answered with `file` once `check` saw it
    // as it was shown. True when a dialog came. Any other dialog is recorded in Messages and closed.
    bool TriggerAnswering(const char* action, const QString& file, const std::function<void(QFileDialog*)>& check = {})
    {
        bool answered = false;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) {
                if (auto* other = qobject_cast<QDialog*>(modal)) {
                    Messages << QStringLiteral("unexpected dialog: ") + other->windowTitle();
                    other->reject();
                }
                return;
            }
            if (!answered && check)
                check(dialog);
            answered = true;
            // Typed into the name box, as a user does: selectFile leaves a focused box empty.
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(file);
            else
                dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, as its button does; again
                                                     // on the next tick should the dialog stay open
        });
        timer.start();
        Form->Action(QString::fromLatin1(action))->trigger();
        return answered;
    }

    // The original and its translation copied into the test folder.
    void CopyPair(const QString& original, const QString& translation)
    {
        Original = Dir.filePath(QFileInfo(original).fileName());
        Translation = Dir.filePath(QStringLiteral("tr-") + QFileInfo(translation).fileName());
        for (const auto& [from, to] : {std::pair{original, Original}, std::pair{translation, Translation}}) {
            ASSERT_TRUE(QFile::copy(from, to));
            QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    void CopyPair(const QString& extension)
    {
        CopyPair(Fixture(QStringLiteral("episode.en.") + extension), Fixture(QStringLiteral("episode.es.") + extension));
    }

    void SetTranslatorMode()
    {
        if (!Form->TranslatorMode()) // the settings an earlier test left may have it on
            Form->Action(QStringLiteral("actTranslatorMode"))->trigger();
        ASSERT_TRUE(Form->TranslatorMode());
    }

    // Translator mode, then File › Load › Original... and Translation..., each dialog answered.
    void LoadPairThroughTheMenu()
    {
        SetTranslatorMode();
        EXPECT_TRUE(TriggerAnswering("actSubtitleLoadOriginal", Original));
        EXPECT_TRUE(TriggerAnswering("actSubtitleLoadTranslation", Translation));
    }

    // The row whose translation is `translation`, selected, its translation editor focused.
    int SelectTranslation(const QString& translation)
    {
        int found = -1;
        for (int i = 0; i < Subtitles->Count(); ++i)
            if ((*Subtitles)[i].Translation == translation)
                found = i;
        EXPECT_GE(found, 0) << translation.toStdString();
        Select(std::max(found, 0));
        QPlainTextEdit* memo = Form->Form()->memTranslation;
        EXPECT_TRUE(memo->isVisible());
        Form->activateWindow();
        memo->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        EXPECT_TRUE(memo->hasFocus());
        return found;
    }

    // Types at the end of the row whose translation is `row`, in the translation editor.
    void TypeIntoTranslation(const QString& row, const QString& typed)
    {
        const int found = SelectTranslation(row);
        ASSERT_GE(found, 0);
        QPlainTextEdit* memo = Form->Form()->memTranslation;
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, typed);
        ASSERT_EQ((*Subtitles)[found].Translation, row + typed);
        ASSERT_TRUE(SubtitleInfo.Translation.Changed);
    }

    // File › Save › Translation; the save dialog, when it comes, is answered with the file it offers
    // and the replace question with Yes.
    void SaveTranslation()
    {
        Answer = TMessageAnswer::Yes;
        Offered.clear();
        TriggerAnswering("actSubtitleSaveTranslation", Translation, [this](QFileDialog* dialog) {
            Offered << dialog->directory().absolutePath() << dialog->selectedFiles();
        });
        Answer = TMessageAnswer::No;
        EXPECT_FALSE(SubtitleInfo.Translation.Changed);
    }

    // The save dialog started at the loaded translation: its folder, its name.
    void ExpectOfferedTheTranslation()
    {
        EXPECT_EQ(Offered, (QStringList{QFileInfo(Translation).absolutePath(), Translation}));
    }

    QTemporaryDir Dir;
    QString Original, Translation;
    QStringList Offered;
};

struct TTypedRow {
    const char* extension;
    const char* row;                   // the translation typed into, as the document holds it
    const char* shownWas, * shownNow; // its show time in the file, before and after 200 ms later
};

const TTypedRow TypedRows[] = {
    {"ass", "Lo sé. Lo siento.", "0:00:10.05,0:00:12.60", "0:00:10.25,0:00:12.60"},
    {"srt", "{I}Podrías haber llamado.{/I}", "00:00:07,200 --> 00:00:09,840", "00:00:07,400 --> 00:00:09,840"},
    {"vtt", "Fuera.|Solo... fuera.", "00:00:04.100 --> 00:00:06.350", "00:00:04.300 --> 00:00:06.350"},
};

class TranslationSave : public TranslationRoad {};

TEST_P(TranslationSave, ChangesOnlyTheEditedLineOfTheTranslationFile)
{
    const QString extension = QLatin1String(GetParam());
    const TTypedRow& c = *std::find_if(std::begin(TypedRows), std::end(TypedRows),
                                       [&](const TTypedRow& r) { return extension == QLatin1String(r.extension); });
    CopyPair(extension);
    const QByteArray original = ReadAll(Original), translation = ReadAll(Translation);
    LoadPairThroughTheMenu();
    const QString row = QString::fromUtf8(c.row);
    TypeIntoTranslation(row, QStringLiteral("X"));

    // Named by no save yet, it is asked for, starting at the loaded file.
    SaveTranslation();
    ExpectOfferedTheTranslation();
    EXPECT_EQ(Messages.size(), 1) << Messages.join(u'\n').toStdString(); // the replace question
    EXPECT_FALSE(Form->StatusText(0).contains(QStringLiteral("written anew"))) << Form->StatusText(0).toStdString();
    const QByteArray saved = ReadAll(Translation);
    const auto diff = DifferentLines(translation, saved);
    ASSERT_EQ(diff.size(), 1) << saved.toStdString();
    EXPECT_TRUE(diff[0].second.startsWith(diff[0].first.chopped(diff[0].first.endsWith('\r') ? 1 : 0) + "X"))
        << diff[0].first.toStdString() << " -> " << diff[0].second.toStdString();
    EXPECT_EQ(ReadAll(Original), original);

    // Named now: the next save goes without a dialog. Times are the translation file's: a row shown
    // later changes that time alone.
    const int edited = SelectTranslation(row + QStringLiteral("X"));
    auto* show = Form->findChild<TTimeBox*>(QStringLiteral("tmdShow"));
    ASSERT_NE(show, nullptr);
    show->SetValue(show->Value() + 200);
    ASSERT_EQ((*Subtitles)[edited].InitialTime, uint32_t(show->Value()));
    SaveTranslation();
    EXPECT_TRUE(Offered.isEmpty());
    QByteArray expected = saved;
    ASSERT_EQ(expected.count(c.shownWas), 1);
    expected.replace(c.shownWas, c.shownNow);
    EXPECT_EQ(ReadAll(Translation), expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, TranslationSave, ::testing::Values("ass", "srt", "vtt"),
                         [](const auto& info) { return std::string(info.param); });

// Every road that reads a translation file records it: the project, a drop on the grid in translator
// mode, and Read texts from file.
TEST_F(TranslationRoad, EveryRoadThatReadsATranslationKeepsItsFile)
{
    const struct {
        const char* road;
        const char* extension;
        const char* row;
    } cases[] = {
        {"project", "ass", "Fuera.|Solo... fuera."},
        {"drop", "vtt", "¿Dónde estuviste anoche?"},
        {"read texts", "srt", "Lo sé. Lo siento."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        Messages.clear();
        CopyPair(QLatin1String(c.extension));
        const QByteArray translation = ReadAll(Translation);
        SetTranslatorMode();
        const QString road = QLatin1String(c.road);
        if (road == QLatin1String("project")) {
            const QString project = Dir.filePath(QStringLiteral("episode.stp"));
            TQVProjectFile file(project);
            file.SetOriginal(Original);
            file.SetTranslation(Translation);
            ASSERT_TRUE(file.SaveProject());
            EXPECT_TRUE(TriggerAnswering("actSubtitleLoadProject", project));
        } else {
            EXPECT_TRUE(TriggerAnswering("actSubtitleLoad", Original));
            if (road == QLatin1String("drop"))
                Form->DropFiles({Translation});
            else
                EXPECT_TRUE(TriggerAnswering("actTextsFromFile", Translation));
        }
        TypeIntoTranslation(QString::fromUtf8(c.row), QStringLiteral("X"));
        SaveTranslation();
        ExpectOfferedTheTranslation();
        const auto diff = DifferentLines(translation, ReadAll(Translation));
        ASSERT_EQ(diff.size(), 1) << ReadAll(Translation).toStdString();
        EXPECT_TRUE(diff[0].second.contains(QString::fromUtf8(c.row).section(u'|', -1).toUtf8() + "X"));
    }
}

// A translation with a cue more than the text (the translator's credit at the end): the rows take
// the first cues, and the credit, never shown, stays in the file through every save.
TEST_F(TranslationRoad, CuesBeyondTheRowsStayInTheTranslationFile)
{
    CopyPair(Fixture(QStringLiteral("episode.en.srt")), Fixture(QStringLiteral("episode.credits.es.srt")));
    const QByteArray translation = ReadAll(Translation);
    LoadPairThroughTheMenu();
    ASSERT_EQ(Subtitles->Count(), 4);
    TypeIntoTranslation(QStringLiteral("Lo sé. Lo siento."), QStringLiteral("X"));
    SaveTranslation();
    QByteArray expected = translation;
    expected.replace("Lo siento.\n", "Lo siento.X\n");
    EXPECT_EQ(ReadAll(Translation), expected);

    // A row added at the end and another save: the new row goes in after the last row's cue.
    Select(3);
    Form->Action(QStringLiteral("actSubtitleInsert"))->trigger();
    ASSERT_EQ(Subtitles->Count(), 5);
    TypeIntoTranslation(QString(), QStringLiteral("Nueva"));
    SaveTranslation();
    const QByteArray saved = ReadAll(Translation);
    EXPECT_TRUE(saved.startsWith(expected.left(expected.indexOf("5\n00:00:13,000")))) << saved.toStdString();
    EXPECT_TRUE(saved.contains("\nNueva\n\n")) << saved.toStdString();
    EXPECT_TRUE(saved.endsWith("00:00:13,000 --> 00:00:15,000\nSubtítulos: Marta R.\n\n")) << saved.toStdString();
}

// A cue the translation file cannot keep as it stood is counted, naming the translation's file.
TEST_F(TranslationRoad, CuesWrittenAnewAreCountedForTheTranslationFile)
{
    CopyPair(TestDataPath(QStringLiteral("engine/fidelity/karaoke.dfxp")),
             TestDataPath(QStringLiteral("engine/fidelity/karaoke.dfxp")));
    LoadPairThroughTheMenu();
    const QString row = QStringLiteral("Row, row, row your boat");
    ASSERT_EQ(SelectTranslation(row), 0);
    // "your" made italic: styling none of the line's timed words has.
    QPlainTextEdit* memo = Form->Form()->memTranslation;
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(int(row.indexOf(QStringLiteral("your"))));
    cursor.setPosition(cursor.position() + 4, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    Form->Action(QStringLiteral("actSetFormatItalic"))->trigger(); // Edit › Format › Italic
    ASSERT_EQ((*Subtitles)[0].Translation, QStringLiteral("Row, row, row {I}your{/I} boat"))
        << (*Subtitles)[0].Translation.toStdString();
    SaveTranslation();
    ExpectOfferedTheTranslation();
    EXPECT_EQ(Form->StatusText(0), QStringLiteral("1 of the 4 subtitles of the translation file were written anew"));
    const QByteArray saved = ReadAll(Translation);
    EXPECT_TRUE(saved.contains("<!-- verse two -->")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("<span tts:fontStyle=\"italic\">your</span>")) << saved.toStdString();
}

// Closing with both columns changed asks twice, each question naming its own text: a translation read
// by the menu or a project by its file (also in the title), an untitled one as the translation.
TEST_F(TranslationRoad, CloseQuestionsNameEachTextByItsFile)
{
    CopyPair(QStringLiteral("srt"));
    const QString project = Dir.filePath(QStringLiteral("episode.stp"));
    TQVProjectFile file(project);
    file.SetOriginal(Original);
    file.SetTranslation(Translation);
    ASSERT_TRUE(file.SaveProject());
    const QString untitled = MessageText("Untitled");
    for (const char* road : {"menu", "project", "new"}) {
        SCOPED_TRACE(road);
        SetTranslatorMode();
        const bool named = QLatin1String(road) != QLatin1String("new");
        if (QLatin1String(road) == QLatin1String("menu"))
            LoadPairThroughTheMenu();
        else if (named)
            EXPECT_TRUE(TriggerAnswering("actSubtitleLoadProject", project));
        else
            QTest::keyClick(Form->windowHandle(), Qt::Key_N, Qt::ControlModifier);
        if (named) {
            TypeIntoTranslation(QStringLiteral("Lo sé. Lo siento."), QStringLiteral("X"));
            EXPECT_TRUE(Form->windowTitle().contains(QFileInfo(Translation).fileName())) << Form->windowTitle().toStdString();
        } else {
            TypeIntoTranslation(QString(), QStringLiteral("Hola"));
        }
        ASSERT_TRUE(SubtitleInfo.Original.Changed);
        Messages.clear();
        Answer = TMessageAnswer::No;
        QTest::keyClick(Form->windowHandle(), Qt::Key_W, Qt::ControlModifier);
        ASSERT_EQ(Messages.size(), 2) << Messages.join(u'\n').toStdString();
        EXPECT_EQ(Messages[0], MessageText("SaveChanges").arg(named ? Original : untitled, QStringLiteral("\r\n")));
        EXPECT_EQ(Messages[1], MessageText("SaveTranslationChanges").arg(named ? Translation : untitled, QStringLiteral("\r\n")));
        EXPECT_FALSE(Form->Grid()->isEnabled());
    }
}

} // namespace
