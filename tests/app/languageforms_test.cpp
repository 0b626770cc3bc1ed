#include <gtest/gtest.h>

#include "app/languages.h"
#include "app/languagetable.h"
#include "app/mainform.h"
#include "app/menumnemonics.h"
#include "app/messages.h"
#include "app/subtitlegrid.h"
#include "common/testenv.h"
#include "core/enginebridge.h"
#include "core/settings.h"
#include "services/spellcheck.h"
#include "services/testdictionary.h"
#include "tools/batchconvert.h"
#include "tools/toolmessages.h"

#include "app/settingsdialog.h"
#include "ui_frmbatchconvert.h"
#include "ui_frmsettings.h"
#include "util/folders.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMetaProperty>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QSet>
#include <QXmlStreamReader>

#include <functional>
#include <optional>

namespace {

// Every text a control of the window shows, by "control" (a tab: "page(tab)", a column header:
// "list@c", a cell: "list@r,c", a combo item: "combo#i"). Mnemonic marks are dropped.
QMap<QString, QString> ShownTexts(QWidget* window)
{
    QMap<QString, QString> texts;
    auto put = [&texts](const QString& name, QString text) {
        text.remove(QLatin1Char('&'));
        if (!name.isEmpty())
            texts[name] = text;
    };
    put(QStringLiteral("(caption)"), window->windowTitle());
    for (QLabel* l : window->findChildren<QLabel*>())
        put(l->objectName(), l->text());
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        put(b->objectName(), b->text());
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        put(e->objectName() + QStringLiteral("(hint)"), e->placeholderText());
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
        put(g->objectName(), g->title());
    for (QTabWidget* t : window->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            put(t->widget(i)->objectName() + QStringLiteral("(tab)"), t->tabText(i));
    // Short fixed lists only: the long ones (languages, encodings, formats) are data, not wording.
    for (QComboBox* c : window->findChildren<QComboBox*>())
        if (!c->isEditable() && c->count() <= 10)
            for (int i = 0; i < c->count(); ++i)
                put(c->objectName() + QLatin1Char('#') + QString::number(i), c->itemText(i));
    for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>()) {
        QAbstractItemModel* m = v->model();
        if (!m || v->objectName().isEmpty() || qobject_cast<QComboBox*>(v->parentWidget()))
            continue;
        auto* table = qobject_cast<QTableView*>(v);
        for (int c = 0; c < m->columnCount(); ++c) {
            if (table && table->isColumnHidden(c))
                continue;
            put(v->objectName() + QLatin1Char('@') + QString::number(c), m->headerData(c, Qt::Horizontal).toString());
            if (qobject_cast<QTableWidget*>(v))
                for (int r = 0; r < m->rowCount(); ++r)
                    put(QStringLiteral("%1@%2,%3").arg(v->objectName()).arg(r).arg(c), m->index(r, c).data().toString());
        }
    }
    for (QWidget* w : window->findChildren<QWidget*>())
        if (!w->toolTip().isEmpty())
            put(w->objectName() + QStringLiteral("(tip)"), w->toolTip());
    // The texts the window keeps for its messages.
    const QMetaObject* meta = window->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        if (const QString name = QLatin1String(meta->property(i).name()); name.size() > 1 && name[0] == u's' && name[1].isUpper())
            put(QLatin1Char('.') + name, meta->property(i).read(window).toString());
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        for (QAction* a : main->findChildren<QAction*>(Qt::FindDirectChildrenOnly))
            put(a->objectName(), a->text());
        for (QMenu* m : main->findChildren<QMenu*>())
            put(m->objectName(), m->title());
    }
    return texts;
}

// Controls that show data (names of files, dictionaries, languages; counts; the version), not wording.
bool ShowsData(const QString& control)
{
    static const QRegularExpression data(QStringLiteral("^(lblCUDR|lblWeb|lblMRU\\d+|lblSubtitleLen|cboDictionary#\\d+|"
                                                        "cboLanguage#\\d+)(\\(tip\\))?$"));
    return data.match(control).hasMatch();
}

// Texts that are the same in both languages, or are data rather than words of the interface.
bool SameInBothLanguages(const QString& text)
{
    static const QStringList same = {
        QStringLiteral("General"), QStringLiteral("Audio"), QStringLiteral("Video"), QStringLiteral("FPS"),
        QStringLiteral("FPS:"), QStringLiteral("Cuewright"), QStringLiteral("OpenSubtitles.org"),
        QStringLiteral("OpenSubtitles..."), QStringLiteral("EBU"), QStringLiteral("HD"), QStringLiteral("id"),
        QStringLiteral("Original"), QStringLiteral("Error"), QStringLiteral("Total"), QStringLiteral("STL25.01"),
        QStringLiteral("STL30.01"), QStringLiteral("HH:MM:SS.ZZZ"), QStringLiteral("ms"), QStringLiteral("Script:"),
        QStringLiteral("Editor"), QStringLiteral("Actor"), QStringLiteral("Color"), QStringLiteral("Original..."),
        QStringLiteral("urn:host"), QStringLiteral("Magenta"),
    };
    static const QRegularExpression letter(QStringLiteral("\\p{L}{2}"));
    return same.contains(text) || !letter.match(text).hasMatch();
}

// The controls of the window whose text does not show whole at their present size: labels, buttons,
// check boxes, hints of empty fields, the shown entry of a list and the names of tab pages. A label that
// wraps needs the height its text takes at its width.
QStringList CutTexts(QWidget* window)
{
    QStringList cut;
    auto shown = [window](const QWidget* w) { return w->isVisibleTo(window) && w->width() > 0; };
    auto plain = [](QString text) { return text.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(QLatin1Char('&')).replace(QLatin1String("\x01"), QLatin1String("&")); };
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!shown(l) || l->text().isEmpty() || l->objectName().isEmpty())
            continue;
        const bool fits = l->wordWrap() ? l->heightForWidth(l->width()) <= l->height() : l->sizeHint().width() <= l->width();
        if (!fits)
            cut << l->objectName() + QStringLiteral(" \"") + l->text() + QLatin1Char('"');
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!shown(b) || b->text().isEmpty() || qobject_cast<QTabBar*>(b->parentWidget()))
            continue;
        // Push and tool buttons centre their text: it needs its width and a little room either side.
        const int text = b->fontMetrics().horizontalAdvance(plain(b->text()));
        const bool fits = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b) ? b->sizeHint().width() <= b->width()
                                                                                          : text + 6 <= b->width();
        if (!fits)
            cut << b->objectName() + QStringLiteral(" \"") + b->text() + QLatin1Char('"');
    }
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        if (!shown(e) || !e->text().isEmpty() || e->placeholderText().isEmpty())
            continue;
        if (e->fontMetrics().horizontalAdvance(e->placeholderText()) + 8 > e->width())
            cut << e->objectName() + QStringLiteral("(hint) \"") + e->placeholderText() + QLatin1Char('"');
    }
    for (QComboBox* c : window->findChildren<QComboBox*>()) {
        if (!shown(c) || c->currentText().isEmpty() || c->isEditable())
            continue;
        QStyleOptionComboBox option;
        option.initFrom(c);
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c);
        if (c->fontMetrics().horizontalAdvance(c->currentText()) > field.width())
            cut << c->objectName() + QStringLiteral(" \"") + c->currentText() + QLatin1Char('"');
    }
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        if (shown(tabs) && tabs->tabBar()->sizeHint().width() > tabs->width())
            cut << tabs->objectName() + QStringLiteral("(tabs)");
    return cut;
}

// CutTexts on every page of each tab control, as the user sees it when choosing that page.
QStringList CutTextsOnEveryPage(QWidget* window)
{
    QStringList cut = CutTexts(window);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(window))
            continue;
        const int shownPage = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == shownPage || !tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            for (const QString& c : CutTexts(window))
                if (!cut.contains(c))
                    cut << c;
        }
        tabs->setCurrentIndex(shownPage);
    }
    return cut;
}

struct TOpenedForm
{
    QString Class;
    QMap<QString, QString> Texts;
    QStringList Unreached;
    QStringList CutTabs; // controls whose text does not show whole (CutTexts)
};

class LanguageForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dictionary.Ok);
        // The shipped language files where the program looks for them.
        QDir().mkpath(UserDataFolder() + QStringLiteral("Languages"));
        for (const char* code : {"en-US", "es-ES"})
            ASSERT_TRUE(QFile::copy(BuildPath(QStringLiteral("Languages/%1.xml").arg(QLatin1String(code))),
                                    UserDataFolder() + QStringLiteral("Languages/%1.xml").arg(QLatin1String(code))));
        SetMessageHook([](TMessageKind, const QString&) { return TMessageAnswer::No; });
        SetToolMessageHook([](TToolMessageKind, const QString&) { return true; });
        Form = new TfrmMain({}, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
        ASSERT_TRUE(Form->Started());
        ASSERT_TRUE(Form->OpenSubtitleFile(TestDataPath(QStringLiteral("app/four.srt"))));
        ASSERT_TRUE(HunSpell && HunSpell->SelectLanguage(QStringLiteral("xx_TEST")));
        for (const char* code : {"en-US", "es-ES"})
            ASSERT_TRUE(QFileInfo(LanguageFileName(QLatin1String(code))).isFile()) << code;
    }
    void TearDown() override
    {
        Options.Language = QStringLiteral("en-US");
        Form->close();
        delete Form;
        SetToolMessageHook({});
        SetMessageHook({});
        QDir(UserDataFolder() + QStringLiteral("Languages")).removeRecursively();
    }

    // Triggers the action in the language; reads the modal dialog it opens, then loads the file
    // again onto that real dialog to learn which keys found no target.
    TOpenedForm Open(const char* action, const QString& language, std::optional<TLanguageLoader> loader)
    {
        Options.Language = language;
        TOpenedForm opened;
        QTimer::singleShot(0, Form, [&] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!modal)
                return;
            opened.Class = QLatin1String(modal->metaObject()->className());
            opened.Texts = ShownTexts(modal);
            opened.CutTabs = CutTextsOnEveryPage(modal);
            // Grown for longer texts, it still fits the smallest screen the program is made for.
            if (modal->width() > 1024 || modal->height() > 768)
                opened.CutTabs << QStringLiteral("(larger than 1024x768)");
            if (loader)
                opened.Unreached = ReadLanguageFor(*loader, modal, LanguageFileName(language));
            modal->reject();
        });
        Form->Action(QLatin1String(action))->trigger();
        return opened;
    }

    TTestDictionary Dictionary;
    TfrmMain* Form = nullptr;
};

// What the user reads in Spanish against English: every control's text changes unless it is a word
// both languages share.
void ExpectTranslated(const QString& form, const QMap<QString, QString>& english, const QMap<QString, QString>& spanish)
{
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        const QString shown = spanish.value(it.key());
        if (shown == it.value() && !SameInBothLanguages(shown) && !ShowsData(it.key()))
            ADD_FAILURE() << form.toStdString() << " " << it.key().toStdString() << " stays \"" << shown.toStdString() << "\"";
    }
}

TEST_F(LanguageForms, EveryDialogSpeaksTheChosenLanguage)
{
    using enum TLanguageLoader;
    const struct {
        const char* Action;
        const char* Class;
        TLanguageLoader Loader;
    } dialogs[] = {
        {"actFind", "TfrmFindAndReplace", FindAndReplace},
        {"actDurationLimits", "TfrmTimings", Timings},
        {"actConvertCase", "TfrmTexts", Texts},
        {"actInfoAndErrors", "TfrmInfoAndErrors", InfoAndErrors},
        {"actOutputSettings", "TfrmOutputSettings", OutputSettings},
        {"actSpellCheck", "TfrmSpellCheck", SpellCheck},
        {"actSubtitleExportCustomText", "TfrmCustomFormat", CustomFormat},
        {"actBatchConvert", "TfrmBatchConvert", BatchConvert},
        {"actSceneChanges", "TfrmSceneChanges", SceneChanges},
        {"actSettings", "TfrmSettings", Settings},
        {"actAbout", "TfrmAbout", About},
        {"actSplash", "TfrmSplash", Splash},
        {"actNetworkManager", "TfrmNetwork", Network},
    };
    for (const auto& d : dialogs) {
        const TOpenedForm english = Open(d.Action, QStringLiteral("en-US"), d.Loader);
        const TOpenedForm spanish = Open(d.Action, QStringLiteral("es-ES"), d.Loader);
        ASSERT_EQ(english.Class, QLatin1String(d.Class)) << d.Action;
        ASSERT_EQ(spanish.Class, QLatin1String(d.Class)) << d.Action;
        EXPECT_EQ(english.Unreached, QStringList()) << d.Class;
        EXPECT_EQ(spanish.Unreached, QStringList()) << d.Class;
        ExpectTranslated(QLatin1String(d.Class), english.Texts, spanish.Texts);
        EXPECT_EQ(english.CutTabs.join(" | ").toStdString(), "") << d.Class;
        EXPECT_EQ(spanish.CutTabs.join(" | ").toStdString(), "") << d.Class;
    }
}

TEST_F(LanguageForms, MainWindowSwitchesBothWays)
{
    TSubtitleGridModel* grid = Form->Grid()->Model();
    EXPECT_EQ(ReadLanguageForMain(Form, grid, LanguageFileName(QStringLiteral("en-US"))), QStringList());
    const QMap<QString, QString> english = ShownTexts(Form);
    EXPECT_EQ(ReadLanguageForMain(Form, grid, LanguageFileName(QStringLiteral("es-ES"))), QStringList());
    const QMap<QString, QString> spanish = ShownTexts(Form);
    // The title bar names the document and the program in either language.
    EXPECT_EQ(spanish.value(QStringLiteral("(caption)")), QStringLiteral("four.srt[*] - Cuewright"));
    QMap<QString, QString> words = english;
    words.remove(QStringLiteral("(caption)"));
    ExpectTranslated(QStringLiteral("TfrmMain"), words, spanish);
    // Back to English: nothing of the Spanish stays.
    ReadLanguageForMain(Form, grid, LanguageFileName(QStringLiteral("en-US")));
    EXPECT_EQ(ShownTexts(Form), english);

    // At 1024 wide with a document open, the Spanish window cuts no text.
    ReadLanguageForMain(Form, grid, LanguageFileName(QStringLiteral("es-ES")));
    Form->resize(1024, 740);
    Form->show();
    ASSERT_TRUE(Form->OpenSubtitleFile(TestDataPath(QStringLiteral("engine/ass.ass"))));
    QApplication::processEvents();
    EXPECT_EQ(CutTexts(Form).join(" | ").toStdString(), "");
}

// A dialog opened and closed from the keyboard leaves the focus where the user was typing.
TEST_F(LanguageForms, ClosingADialogHandsTheFocusBack)
{
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    auto* memo = Form->findChild<QPlainTextEdit*>(QStringLiteral("memSubtitle"));
    ASSERT_TRUE(memo);
    memo->setFocus();
    for (const char* action : {"actFind", "actDurationLimits", "actInfoAndErrors", "actConvertCase"}) {
        EXPECT_FALSE(Open(action, QStringLiteral("en-US"), std::nullopt).Class.isEmpty()) << action;
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == memo; }, 2000)) << action;
        EXPECT_EQ(QApplication::activeWindow(), Form) << action;
    }
}

// The question on closing a changed, untitled document: in the chosen language, naming the document
// as the title bar does.
TEST_F(LanguageForms, CloseQuestionSpeaksTheLanguageAndNamesAnUntitledDocument)
{
    const struct {
        const char* Language;
        const char* Question;
        const char* Title;
    } cases[] = {
        {"en-US", "File \"Untitled\" has changed.\r\nDo you want to save the changes?.", "Untitled[*] - Cuewright"},
        {"es-ES", "El archivo \"Sin título\" ha cambiado.\r\n¿Desea guardar los cambios?", "Sin título[*] - Cuewright"},
    };
    for (const auto& c : cases) {
        Options.Language = QLatin1String(c.Language);
        QStringList asked;
        SetMessageHook([&asked](TMessageKind kind, const QString& text) {
            if (kind == TMessageKind::YesNoCancel)
                asked << text;
            return TMessageAnswer::No;
        });
        Form->Action(QStringLiteral("actSubtitleNew"))->trigger();
        auto* memo = Form->findChild<QPlainTextEdit*>(QStringLiteral("memSubtitle"));
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("hola"));
        EXPECT_EQ(Form->windowTitle(), QString::fromUtf8(c.Title));
        asked.clear();
        Form->Action(QStringLiteral("actClose"))->trigger();
        EXPECT_EQ(asked, QStringList{QString::fromUtf8(c.Question)}) << c.Language;
    }
}

// The program's own texts on the user's roads, in Spanish: the join page and its count of dropped
// files, the find's "not found", a file that cannot be loaded, the lock buttons' and time boxes' tips.
TEST_F(LanguageForms, TheProgramsOwnMessagesSpeakTheChosenLanguage)
{
    Options.Language = QStringLiteral("es-ES");
    ReadLanguageForMain(Form, Form->Grid()->Model(), LanguageFileName(Options.Language));
    QStringList messages;
    SetMessageHook([&messages](TMessageKind, const QString& text) {
        messages << text;
        return TMessageAnswer::No;
    });
    SetToolMessageHook([&messages](TToolMessageKind, const QString& text) {
        messages << text;
        return true;
    });

    QString joinTab, added;
    QTimer::singleShot(0, Form, [&] {
        auto* dialog = qobject_cast<TfrmBatchConvert*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        joinTab = dialog->Form()->tabMain->tabText(dialog->Form()->tabMain->currentIndex()).remove(u'&');
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(TestDataPath(QStringLiteral("app/four.srt"))),
                      QUrl::fromLocalFile(TestDataPath(QStringLiteral("app/two.srt")))});
        QWidget* target = dialog->Form()->grdJoin->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        added = dialog->Form()->lblStatus->text();
        dialog->reject();
    });
    Form->Action(QStringLiteral("actJoinSubtitles"))->trigger();
    EXPECT_EQ(joinTab, QStringLiteral("Unir"));
    EXPECT_EQ(added, QString::fromUtf8("2 archivos añadidos."));

    QTimer::singleShot(0, Form, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* find = dialog->findChild<QComboBox*>(QStringLiteral("cbeFind"));
        find->setEditText(QStringLiteral("zzz"));
        dialog->findChild<QPushButton*>(QStringLiteral("btnFind"))->click();
    });
    Form->Action(QStringLiteral("actFind"))->trigger();
    EXPECT_EQ(messages, QStringList{QString::fromUtf8("No se ha encontrado el texto \"zzz\".")});

    messages.clear();
    const QString garbage = TestDataPath(QStringLiteral("app/garbage.srt"));
    EXPECT_FALSE(Form->OpenSubtitleFile(garbage));
    EXPECT_EQ(messages, QStringList{QStringLiteral("No se puede cargar: ") + garbage});

    const std::pair<const char*, const char*> tips[] = {{"spdTimeShow", "Bloquear tiempo de entrada"},
        {"spdTimeDuration", "Bloquear duración"}, {"tmdShow", "Entrada"}, {"tmdPause", "Pausa"}};
    for (const auto& [name, tip] : tips) {
        auto* control = Form->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->toolTip(), QString::fromUtf8(tip)) << name;
    }
}

// The file dialogs of the window's keys and the save question, in Spanish: titles, labels, filters
// and buttons; the question's buttons answer their mnemonics.
TEST_F(LanguageForms, FileDialogsAndTheSaveQuestionSpeakTheChosenLanguage)
{
    Options.Language = QStringLiteral("es-ES");
    ReadLanguageForMain(Form, Form->Grid()->Model(), LanguageFileName(Options.Language));
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    // Reads the modal window the key opens, then runs `answer` on it.
    auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers, auto read, auto answer) {
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || seen)
                return;
            seen = true;
            read(modal);
            answer(modal);
            if (modal->isVisible())
                modal->close();
        });
        poll.start(20);
        QTest::keyClick(Form->windowHandle(), key, modifiers);
        QTest::qWait(60);
        return seen;
    };

    const struct {
        Qt::KeyboardModifiers Modifiers;
        Qt::Key Key;
        const char* Title;
        const char* Accept;
        const char* FirstFilter;
        const char* LastFilter;
    } dialogs[] = {
        {Qt::ControlModifier, Qt::Key_O, "Abrir subtítulo", "&Abrir", "Todos los archivos compatibles (", "Texto sin formato (*.txt)"},
        {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S, "Guardar subtítulo", "&Guardar", "", ""},
    };
    for (const auto& d : dialogs) {
        QStringList shown, filters;
        const bool opened = press(d.Key, d.Modifiers, [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            shown << dialog->windowTitle() << dialog->labelText(QFileDialog::LookIn)
                  << dialog->labelText(QFileDialog::FileName) << dialog->labelText(QFileDialog::FileType)
                  << dialog->labelText(QFileDialog::Accept) << dialog->labelText(QFileDialog::Reject);
            filters = dialog->nameFilters();
        }, [](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
        ASSERT_TRUE(opened) << d.Title;
        EXPECT_EQ(shown, (QStringList{QString::fromUtf8(d.Title), QStringLiteral("Buscar en:"), QStringLiteral("&Nombre de archivo:"),
                              QStringLiteral("Archivos de tipo:"), QLatin1String(d.Accept), QStringLiteral("&Cancelar")}));
        ASSERT_FALSE(filters.isEmpty());
        if (*d.FirstFilter) {
            EXPECT_TRUE(filters.first().startsWith(QLatin1String(d.FirstFilter))) << filters.first().toStdString();
            EXPECT_EQ(filters.last(), QLatin1String(d.LastFilter));
        }
    }

    // A tool dialog's own file dialog: Batch convert's "Add file...".
    QStringList added;
    QTimer::singleShot(0, Form, [&] {
        auto* batch = qobject_cast<TfrmBatchConvert*>(QApplication::activeModalWidget());
        ASSERT_NE(batch, nullptr);
        QTimer::singleShot(0, batch, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            added << dialog->windowTitle() << dialog->labelText(QFileDialog::Accept) << dialog->nameFilters().last();
            dialog->reject();
        });
        batch->Form()->btnAddFile->click();
        batch->reject();
    });
    Form->Action(QStringLiteral("actBatchConvert"))->trigger();
    EXPECT_EQ(added, (QStringList{QString::fromUtf8("Añadir archivos"), QStringLiteral("&Abrir"), QStringLiteral("Texto sin formato (*.txt)")}));

    // Close on a changed document: the question's buttons carry mnemonics, and Alt+C cancels.
    SetMessageHook({});
    Form->findChild<QPlainTextEdit*>(QStringLiteral("memSubtitle"))->setFocus();
    QTest::keyClick(Form->windowHandle(), Qt::Key_X);
    QStringList buttons;
    bool answered = true;
    press(Qt::Key_W, Qt::ControlModifier, [&](QWidget* modal) {
        for (QAbstractButton* b : modal->findChildren<QPushButton*>())
            buttons << b->text();
    }, [&](QWidget* modal) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
        QTest::keyClick(modal->windowHandle(), Qt::Key_C, Qt::AltModifier);
        answered = QTest::qWaitFor([modal] { return !modal->isVisible(); }, 2000); // a mnemonic clicks after a moment
    });
    SetMessageHook([](TMessageKind, const QString&) { return TMessageAnswer::No; });
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("&Cancelar"), QStringLiteral("&No"), QString::fromUtf8("&Sí")}));
    EXPECT_TRUE(answered);
    EXPECT_EQ(Form->Grid()->RowCount(), 4); // cancelled: the document stays
}

// The text of every key of a language file, by its path of element names.
QMap<QString, QString> LanguageFileTexts(const QString& fileName)
{
    QMap<QString, QString> texts;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    QXmlStreamReader xml(&file);
    QStringList path;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: path << xml.name().toString(); break;
        case QXmlStreamReader::EndElement: path.removeLast(); break;
        case QXmlStreamReader::Characters:
            if (!xml.isWhitespace())
                texts[path.join(u'/')] += xml.text().toString().trimmed();
            break;
        default: break;
        }
    }
    return texts;
}

// The shown texts that are English although the language files or Qt's translations hold them in the
// interface language: an English text of the files whose Spanish differs, or a source text of Qt's
// dialogs, menus and buttons that Qt's translation turns into another.
QStringList EnglishLeftIn(const QStringList& shown)
{
    QSet<QString> english;
    const QMap<QString, QString> en = LanguageFileTexts(LanguageFileName(QStringLiteral("en-US")));
    const QMap<QString, QString> es = LanguageFileTexts(LanguageFileName(QStringLiteral("es-ES")));
    for (auto it = en.cbegin(); it != en.cend(); ++it)
        if (es.value(it.key()) != it.value())
            english << it.value();
    static const char* const contexts[] = {"QFileDialog", "QFileSystemModel", "QWidgetTextControl", "QPlatformTheme",
                                           "QMessageBox", "QDialogButtonBox", "QLineEdit"};
    QStringList left;
    for (const QString& text : shown) {
        bool qt = false;
        for (const char* context : contexts)
            qt = qt || QCoreApplication::translate(context, text.toUtf8().constData()) != text;
        if ((qt || english.contains(QString(text).remove(u'&'))) && !SameInBothLanguages(text))
            left << text;
    }
    return left;
}

// The words of a window or menu the user reads: title, labels, buttons, tips, column names, short
// lists, menu entries and a message box's text. File names and folders are data, not read here.
QStringList ReadableTexts(QWidget* window)
{
    QStringList texts{window->windowTitle()};
    for (QLabel* l : window->findChildren<QLabel*>())
        texts << l->text();
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        texts << b->text();
    for (QWidget* w : window->findChildren<QWidget*>())
        texts << w->toolTip();
    for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>())
        if (QAbstractItemModel* m = v->model(); m && !qobject_cast<QComboBox*>(v->parentWidget()))
            for (int c = 0; c < m->columnCount(); ++c)
                texts << m->headerData(c, Qt::Horizontal).toString();
    for (QComboBox* c : window->findChildren<QComboBox*>())
        if (!c->isEditable() && c->objectName() != QLatin1String("lookInCombo"))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
    if (auto* menu = qobject_cast<QMenu*>(window))
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                texts << a->text();
    if (auto* box = qobject_cast<QMessageBox*>(window))
        texts << box->text() << box->informativeText();
    texts.removeAll(QString());
    return texts;
}

// Qt's own windows and menus in the chosen language, and the questions: the open and save dialogs of
// the window's keys, the memo's right-click menu and the question on closing a changed document show
// nothing in English that the language files or Qt's translations hold. Switching the language in
// Settings switches them, and switching back brings the English back.
TEST_F(LanguageForms, StandardDialogsMenusAndQuestionsFollowTheLanguageChosenInSettings)
{
    SetMessageHook({});
    Form->resize(1024, 740);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    auto* memo = Form->findChild<QPlainTextEdit*>(QStringLiteral("memSubtitle"));
    ASSERT_TRUE(memo);
    auto choose = [this](const char* code) {
        bool applied = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<TfrmSettings*>(QApplication::activeModalWidget());
            if (!dialog || applied)
                return;
            applied = true;
            dialog->Form()->cboLanguage->setCurrentIndex(int(dialog->Languages().indexOf(QLatin1String(code))));
            dialog->Form()->btnApply->click();
        });
        poll.start(20);
        Form->Action(QStringLiteral("actSettings"))->trigger();
        EXPECT_TRUE(applied) << code;
        EXPECT_EQ(Options.Language, QLatin1String(code));
    };
    // The texts of the modal window or popup the user's input opens, which is then closed.
    auto read = [this](const char* what, const std::function<void()>& input) {
        QStringList texts;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* shown = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
            if (!shown || !texts.isEmpty())
                return;
            // Read again on the next tick while it is still being laid out.
            texts = ReadableTexts(shown);
            if (texts.isEmpty())
                return;
            if (auto* dialog = qobject_cast<QDialog*>(shown))
                dialog->reject();
            else
                shown->close();
        });
        poll.start(20);
        input();
        // Long enough for a first file dialog under the sanitizers; ends only a run where nothing opens.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !texts.isEmpty(); }, 20000)) << what;
        return texts;
    };
    auto readAll = [&] {
        // The window has the keyboard back after the settings dialog, as when the user returns to it.
        Form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form));
        QMap<QString, QStringList> shown;
        shown[QStringLiteral("open")] = read("open", [this] { QTest::keyClick(Form->windowHandle(), Qt::Key_O, Qt::ControlModifier); });
        shown[QStringLiteral("save as")] =
            read("save as", [this] { QTest::keyClick(Form->windowHandle(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); });
        shown[QStringLiteral("memo menu")] = read("memo menu", [&] {
            QTest::mouseClick(Form->windowHandle(), Qt::RightButton, {}, memo->mapTo(Form, memo->rect().center()));
        });
        memo->setFocus();
        QTest::keyClick(Form->windowHandle(), Qt::Key_X);
        shown[QStringLiteral("question")] = read("question", [this] { QTest::keyClick(Form->windowHandle(), Qt::Key_W, Qt::ControlModifier); });
        QTest::keyClick(Form->windowHandle(), Qt::Key_Backspace);
        return shown;
    };

    const QMap<QString, QStringList> english = readAll();
    choose("es-ES");
    const QMap<QString, QStringList> spanish = readAll();
    // Looked up while Qt speaks Spanish, so that its translations answer.
    for (auto it = spanish.cbegin(); it != spanish.cend(); ++it) {
        EXPECT_FALSE(it.value().isEmpty()) << it.key().toStdString();
        EXPECT_EQ(EnglishLeftIn(it.value()), QStringList()) << it.key().toStdString();
    }
    // The English dialog's words are what the check finds: Qt's own and the language files'.
    const QStringList found = EnglishLeftIn(english.value(QStringLiteral("open")));
    for (const char* word : {"Back", "Date Modified", "Open subtitle", "Look in:", "&Cancel"})
        EXPECT_TRUE(found.contains(QLatin1String(word))) << word << ": " << found.join(" | ").toStdString();
    choose("en-US");
    EXPECT_EQ(readAll(), english);

    // Qt's words stand where they stood in English.
    const std::pair<const char*, const char*> moved[] = {
        {"Cu&t", "Cor&tar"}, {"&Paste", "&Pegar"}, {"Select All", "Seleccionar todo"},
    };
    for (const auto& [from, to] : moved) {
        EXPECT_TRUE(english.value(QStringLiteral("memo menu")).contains(QLatin1String(from))) << from;
        EXPECT_TRUE(spanish.value(QStringLiteral("memo menu")).contains(QString::fromUtf8(to))) << to;
    }
    for (const char* dialog : {"open", "save as"}) {
        EXPECT_TRUE(english.value(QLatin1String(dialog)).contains(QStringLiteral("Back"))) << dialog;
        EXPECT_TRUE(spanish.value(QLatin1String(dialog)).contains(QString::fromUtf8("Atrás"))) << dialog;
        EXPECT_TRUE(spanish.value(QLatin1String(dialog)).contains(QStringLiteral("Nombre"))) << dialog;
    }
    EXPECT_EQ(Form->Grid()->RowCount(), 4); // every question was cancelled
    SetMessageHook([](TMessageKind, const QString&) { return TMessageAnswer::No; });
}

// A key whose control the window lacks is reported, never kept as a text nobody shows.
TEST(LanguageTargets, AKeyWithoutItsControlIsReported)
{
    QDialog bare;
    const QStringList unreached = ReadLanguageFor(TLanguageLoader::FindAndReplace, &bare, BuildPath(QStringLiteral("Languages/es-ES.xml")));
    EXPECT_TRUE(unreached.contains(QStringLiteral("General/More -> sMore")));
    EXPECT_TRUE(unreached.contains(QStringLiteral("FindAndReplace/TabFind -> tabFind")));
    EXPECT_FALSE(bare.property("sMore").isValid());
    EXPECT_TRUE(bare.dynamicPropertyNames().isEmpty());
}

}  // namespace

// Every top menu of the window has an Alt key of its own in each language, one a plain keyboard
// types without a dead key: Vídeo is Alt+D beside Ver's Alt+V.
TEST_F(LanguageForms, TopMenusHaveDistinctTypeableAltKeys)
{
    for (const char* code : {"en-US", "es-ES"}) {
        ReadLanguageForMain(Form, Form->Grid()->Model(), LanguageFileName(QString::fromLatin1(code)));
        AssignMenuMnemonics(Form->menuBar());
        QString keys;
        for (const QAction* menu : Form->menuBar()->actions()) {
            const QString title = menu->text();
            const qsizetype amp = title.indexOf(u'&');
            ASSERT_TRUE(amp >= 0 && amp + 1 < title.size()) << code << " " << title.toStdString();
            const QChar key = title[amp + 1].toLower();
            EXPECT_TRUE(key.unicode() < 128 && key.isLetterOrNumber()) << code << " " << title.toStdString();
            EXPECT_FALSE(keys.contains(key)) << code << " " << title.toStdString();
            keys += key;
        }
        EXPECT_GE(keys.size(), 8) << code;
    }
}
