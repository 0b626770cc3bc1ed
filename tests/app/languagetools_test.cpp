#include <gtest/gtest.h>

#include "app/editorpanel.h"
#include "app/maineditor.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "common/testenv.h"
#include "core/enginebridge.h"
#include "core/settings.h"
#include "services/spellcheck.h"
#include "services/testdictionary.h"
#include "controls/stylepreview.h"
#include "tools/manager.h"
#include "tools/spellcheckdialog.h"
#include "tools/texts.h"
#include "ui_frmmain.h"
#include "ui_frmspellcheck.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTabWidget>
#include <QTimer>

namespace {

// Which dialog an action opened and on which tab: read from the modal dialog, which is then closed.
struct TOpened {
    QString Class;
    int Tab = -1;
};

TOpened TriggerAndClose(QAction* action)
{
    TOpened opened;
    QTimer::singleShot(0, [&opened] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        opened.Class = QString::fromLatin1(modal->metaObject()->className());
        if (auto* tabs = modal->findChild<QTabWidget*>())
            opened.Tab = tabs->currentIndex();
        static_cast<QDialog*>(modal)->reject();
    });
    action->trigger();
    return opened;
}

class LanguageToolActions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMessageHook([this](TMessageKind, const QString& text) {
            Messages << text;
            return TMessageAnswer::No;
        });
    }
    void TearDown() override
    {
        if (Form) {
            Form->close();
            delete Form;
        }
        SetMessageHook({});
    }
    void Start()
    {
        Form = new TfrmMain({}, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
        ASSERT_TRUE(Form->Started());
        ASSERT_TRUE(Form->OpenSubtitleFile(TestDataPath(QStringLiteral("app/four.srt"))));
    }
    // Opens the fixture, runs Tools › Spell check with the test dictionary by its key and skips every
    // word it offers: the words offered, and in `ends` the messages it ends with.
    QStringList SkipThroughSpellCheck(const char* fixture, QStringList* ends = nullptr)
    {
        Form = new TfrmMain({}, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
        QStringList offered;
        if (!Form->OpenSubtitleFile(TestDataPath(QLatin1String(fixture))) || !HunSpell ||
            !HunSpell->SelectLanguage(QStringLiteral("xx_TEST"))) {
            ADD_FAILURE() << fixture;
            return offered;
        }
        Form->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form));
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TfrmSpellCheck*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->ShowMessage = [ends](const QString& text) {
                if (ends)
                    *ends << text;
            };
            for (int i = 0; i < 20 && !dialog->Ended(); ++i) {
                offered << dialog->Form()->memNotFound->textCursor().selectedText();
                dialog->Form()->btnSkip->click();
            }
        });
        QTest::keyClick(Form->Grid(), Qt::Key_F7);
        return offered;
    }

    TTestDictionary Dictionary;
    TfrmMain* Form = nullptr;
    QStringList Messages;
};

TEST_F(LanguageToolActions, EachActionOpensItsDialogOnItsTab)
{
    Start();
    ASSERT_TRUE(HunSpell);
    ASSERT_TRUE(HunSpell->SelectLanguage(QStringLiteral("xx_TEST")));
    struct Case {
        const char* Action;
        const char* Class;
        int Tab;
    };
    const Case cases[] = {
        {"actConvertCase", "TfrmTexts", 0},     {"actTranslate", "TfrmTexts", 1},
        {"actStyleManager", "TfrmManager", 0},  {"actActorManager", "TfrmManager", 1},
    };
    for (const Case& c : cases) {
        QAction* action = Form->Action(QLatin1String(c.Action));
        ASSERT_TRUE(action) << c.Action;
        EXPECT_TRUE(action->isEnabled()) << c.Action;
        const TOpened opened = TriggerAndClose(action);
        EXPECT_EQ(opened.Class, QLatin1String(c.Class)) << c.Action;
        EXPECT_EQ(opened.Tab, c.Tab) << c.Action;
    }
    // The spell check walks at once: the fixture's words are not in the tiny dictionary.
    const TOpened spell = TriggerAndClose(Form->Action(QStringLiteral("actSpellCheck")));
    EXPECT_EQ(spell.Class, QLatin1String("TfrmSpellCheck"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
}

// The Styles button's preview shows the whole text however wide the letter spacing typed in.
TEST_F(LanguageToolActions, StylePreviewGrowsWithTheLetterSpacing)
{
    Start();
    std::vector<std::pair<int, int>> widths; // spacing: preview width, text's right edge as painted
    QTimer::singleShot(0, [&widths] {
        auto* dialog = qobject_cast<TfrmManager*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* spacing = dialog->findChild<QSpinBox*>(QStringLiteral("numSpacing"));
        ASSERT_NE(spacing, nullptr);
        for (const char* typed : {"0", "10", "40"}) {
            spacing->setFocus();
            spacing->selectAll();
            QTest::keyClicks(spacing, QLatin1String(typed));
            const Controls::TQVSubtitles* preview = dialog->Preview();
            const double outline = preview->OutlineValue();
            const double right = preview->TextPath(QPointF(outline, outline)).boundingRect().right() + outline;
            widths.emplace_back(preview->width(), int(std::ceil(right)));
        }
        dialog->reject();
    });
    Form->Action(QStringLiteral("actStyleManager"))->trigger();
    ASSERT_EQ(widths.size(), 3u);
    for (const auto& [width, right] : widths)
        EXPECT_GE(width, right);
    EXPECT_GT(widths[2].first, widths[1].first);
}

// F7 offers the words of each subtitle split at punctuation and at dashes of every kind, never a dash
// itself; an apostrophe stays inside its word and tags are passed over.
TEST_F(LanguageToolActions, SpellCheckSplitsWordsAtDashesAndQuotes)
{
    QStringList ends;
    EXPECT_EQ(SkipThroughSpellCheck("app/dashes.srt", &ends),
              (QStringList{"Thanks", "you're", "a", "lifesaver", QString::fromUtf8("you’re"), "wrold"}));
    EXPECT_EQ(ends, QStringList{"Finished!"});
}

// The music notes of a sung line are no words: only the misspelt word beside them is offered.
TEST_F(LanguageToolActions, SpellCheckPassesOverMusicNotes)
{
    QStringList ends;
    EXPECT_EQ(SkipThroughSpellCheck("app/music.srt", &ends), QStringList{"wrold"});
    EXPECT_EQ(ends, QStringList{"Finished!"});
}

// Words inside formatting tags are checked as words: the italic "Helo" and the bold "cant" of a file
// with HTML tags are offered, whole and without their tags.
TEST_F(LanguageToolActions, SpellCheckOffersWordsInsideTags)
{
    EXPECT_EQ(SkipThroughSpellCheck("app/spell_tags.srt"),
              (QStringList{"Helo", "there", "my", "frend", "We", "cant", "stay", "here"}));
}

// The spell checker starts at its first use: the dictionary menu lists the system's dictionaries when
// it opens, the one chosen there is read when the memo popup first asks it for suggestions.
TEST_F(LanguageToolActions, DictionaryMenuAndSuggestionsWorkOnFirstUse)
{
    Start();
    auto* menu = Form->findChild<QMenu*>(QStringLiteral("mnuPopupMemoDictionary"));
    ASSERT_TRUE(menu);
    menu->popup(QPoint(0, 0));
    QAction* test = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().remove(u'&') == QLatin1String("xx_TEST"))
            test = a;
    menu->hide();
    ASSERT_TRUE(test) << "the system dictionary is not offered";
    test->trigger();
    EXPECT_EQ(Options.HunspellLang, "xx_TEST");
    EXPECT_TRUE(test->isChecked());

    Form->show();
    QApplication::setActiveWindow(Form);
    QPlainTextEdit* memo = Form->Form()->memSubtitle;
    memo->setFocus();
    QTextCursor caret = memo->textCursor();
    caret.movePosition(QTextCursor::End);
    memo->setTextCursor(caret);
    QTest::keyClicks(memo, QStringLiteral(" helo"));
    emit memo->customContextMenuRequested(QPoint(2, 2));
    TEditorPanel* panel = Form->Editor()->Panel();
    QStringList offered;
    for (QAction* a : panel->mnuPopupMemo->actions())
        if (a->objectName().startsWith(QLatin1String("hs_")))
            offered << a->text();
    panel->mnuPopupMemo->hide();
    EXPECT_TRUE(offered.contains(QStringLiteral("hello"))) << offered.join(u',').toStdString();
    EXPECT_EQ(HunSpell->Language(), QStringLiteral("xx_TEST"));
}

TEST_F(LanguageToolActions, SpellCheckWithoutDictionarySaysSoAndDoesNotStart)
{
    Start();
    HunSpell->UnloadDictionary();
    const TOpened opened = TriggerAndClose(Form->Action(QStringLiteral("actSpellCheck")));
    EXPECT_TRUE(opened.Class.isEmpty());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QLatin1String("No spelling dictionary is available")));
}

}  // namespace
