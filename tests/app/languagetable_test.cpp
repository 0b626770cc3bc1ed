/*
 * Checks the table-driven loader that sets dialog texts from a language file: section and key
 * lookup, English fallbacks for missing keys, plain-text labels, unreadable or differently encoded
 * files, and that the shipped English and Spanish files hold every key the program reads. Dialogs
 * are built with widgets named as the table expects, files are written into a temporary directory,
 * and ReadLanguageFor is called with the loader's kind.
 */
#include <gtest/gtest.h>

#include "app/actions.h"
#include "app/languages.h"
#include "app/languagetable.h"
#include "app/messages.h"
#include "common/testenv.h"
#include "core/settings.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <pugixml.hpp>

namespace {

// Every call writes to the same lang.xml in the directory, replacing what an earlier call wrote;
// the QFile closes when it goes out of scope, so the bytes are on disk before the returned path is
// read.
QString WriteFile(QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath("lang.xml");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A settings-like dialog with one control of every kind the table sets.
struct TDialog
{
    QDialog dialog;
    QTabWidget* tabs = new QTabWidget(&dialog);
    QWidget* general = new QWidget;
    QLabel* label = new QLabel(general);
    QLabel* user = new QLabel(general);
    QLabel* osUser = new QLabel(general);
    QComboBox* dbl = new QComboBox(general);
    QComboBox* shiftDbl = new QComboBox(general);
    QPushButton* apply = new QPushButton(&dialog);

    TDialog()
    {
        // The tab page is matched by its object name; its caption "General" is what a failed read
        // must leave in place.
        tabs->addTab(general, "General");
        general->setObjectName("tabGeneral");
        label->setObjectName("lblNewSubtitleMS");
        user->setObjectName("lblNetUser");
        osUser->setObjectName("lblOSUser");
        dbl->setObjectName("cboVideoDblClick");
        shiftDbl->setObjectName("cboVideoShiftDblClick");
        // The combo boxes get items up front so item texts can be set and read back by index,
        // three of them so that index 1 can show its English fallback.
        dbl->addItems({"a", "b", "c"});
        shiftDbl->addItems({"a", "b", "c"});
        apply->setObjectName("btnApply");
    }
};

TEST(LanguageTable, DialogTextsFromAFile)
{
    QTemporaryDir dir;
    // NewSubtitleMS holds escaped markup that decodes to "<b>Nuevo</b>"; the label must show it
    // literally, hence the PlainText check below, and FocusTextBox fills item 0 of both
    // double-click combo boxes.
    const QString path = WriteFile(dir, R"(<?xml version="1.0" encoding="utf-8"?>
<X><Language>
  <Settings><Title>Preferencias</Title><General>Generales</General><User>Usuario</User>
    <NewSubtitleMS>&lt;b&gt;Nuevo&lt;/b&gt;</NewSubtitleMS><FocusTextBox>Foco</FocusTextBox></Settings>
  <General><Apply>Aplicar</Apply></General>
</Language></X>)");
    TDialog d;
    ReadLanguageFor(TLanguageLoader::Settings, &d.dialog, path);
    const std::pair<QString, QString> expected[] = {
        {d.dialog.windowTitle(), "Preferencias"},
        {d.tabs->tabText(0), "Generales"},
        {d.label->text(), "<b>Nuevo</b>"},                       // shown as it stands, never as rich text
        {d.user->text(), "Usuario"},
        {d.osUser->text(), "Usuario"},                           // the database user label follows "User"
        {d.dbl->itemText(0), "Foco"},
        {d.shiftDbl->itemText(0), "Foco"},
        {d.dbl->itemText(1), "Go subtitle's time in video"},     // missing key: the English text
        {d.apply->text(), "Aplicar"},
    };
    for (const auto& [got, want] : expected)
        EXPECT_EQ(got, want);
    EXPECT_EQ(d.label->textFormat(), Qt::PlainText);
}

TEST(LanguageTable, MissingSectionReadsTheOuterElement)
{
    QTemporaryDir dir;
    // No "FindAndReplace" section: its keys are looked up directly under "Language".
    const QString path = WriteFile(dir, "<X><Language><Title>Buscar</Title><General><More>Mas</More></General></Language></X>");
    QDialog dialog;
    // With no FindAndReplace section, Title is found directly under Language and becomes the
    // window title.
    ReadLanguageFor(TLanguageLoader::FindAndReplace, &dialog, path);
    EXPECT_EQ(dialog.windowTitle(), "Buscar");

    // The check names land in the fix list, the two character lists appended.
    Options = DefaultOptions();
    // Options is reset first so the character lists appended to the check names are the defaults,
    // giving row 9 its exact expected text.
    QDialog info;
    auto* list = new QTableWidget(14, 2, &info);
    list->setObjectName("grdInfo");
    // The check names go into column 1, whose items exist up front so the loader has cells to fill
    // and item(r, 1) never reads back null.
    for (int r = 0; r < 14; ++r)
        list->setItem(r, 1, new QTableWidgetItem);
    ReadLanguageFor(TLanguageLoader::InfoAndErrors, &info, path);
    EXPECT_EQ(list->item(9, 1)->text(), "Remove subtitles with @,http,www");
    EXPECT_EQ(list->item(0, 1)->text(), "Remove unnecessary spaces");
}

TEST(LanguageTable, BadFilesKeepTheTexts)
{
    QTemporaryDir dir;
    // A truncated document, an empty file and bytes that are not XML must all fail to load and
    // leave every text as it was.
    const QByteArray files[] = {"<X><Language><Settings><Title>Roto", "", QByteArray("\xFF\xFE\x00\x01", 4)};
    for (const QByteArray& bytes : files) {
        TDialog d;
        d.dialog.setWindowTitle("Settings");
        ReadLanguageFor(TLanguageLoader::Settings, &d.dialog, WriteFile(dir, bytes));
        EXPECT_EQ(d.dialog.windowTitle(), "Settings");
        EXPECT_EQ(d.tabs->tabText(0), "General");
    }
    // A file in another declared encoding is read in that encoding.
    TDialog d;
    // With a windows-1252 declaration, the title's bytes are decoded by that code page rather than
    // as UTF-8, giving the accented letter and euro sign of the expected string.
    ReadLanguageFor(TLanguageLoader::Settings, &d.dialog,
                    WriteFile(dir, "<?xml version=\"1.0\" encoding=\"windows-1252\"?><X><Language><Settings>"
                                   "<Title>Configuraci\xF3n \x80</Title></Settings></Language></X>"));
    EXPECT_EQ(d.dialog.windowTitle(), QString::fromUtf8("Configuración €"));
}

// Every key of the table and of the action table, in the English file with its English text and in
// the Spanish file with a translation.
TEST(LanguageTable, ShippedFilesHoldEveryKey)
{
    struct TKey
    {
        QString Outer, Section, Key, English;
    };
    QList<TKey> keys;
    for (const TLanguageEntry& e : LanguageTable())
        keys.append({e.Outer, e.Section, e.Key, QString::fromUtf8(e.Default)});
    // Actions with an empty LangKey are not translated and are skipped; captions keep Qt's doubled
    // ampersand, undone here because the files hold single ones.
    for (const TActionDef& d : MainActionTable())
        if (*d.LangKey)
            keys.append({d.LangOuter, d.LangSection, d.LangKey, QString::fromUtf8(d.Caption).replace("&&", "&")});
    // The loaders' keys, and this program's fields beyond them.
    EXPECT_GE(keys.size(), 357);
    // Message keys all sit under the Language outer element, each in its own section.
    for (const TMessageKey& m : MessageKeys())
        keys.append({"Language", m.Section, m.Key, QString::fromUtf8(m.English)});

    for (const char* name : {"en-US.xml", "es-ES.xml"}) {
        TLanguage lang(BuildPath(QStringLiteral("Languages/") + name));
        ASSERT_TRUE(lang.Ready()) << name;
        int translated = 0;
        for (const TKey& k : keys) {
            // SetNodeParent must find the outer element and section of every key, so a file
            // missing a whole section fails here rather than on each of its keys.
            ASSERT_TRUE(lang.SetNodeParent(k.Outer, k.Section));
            const QString text = lang.ReadChildText(k.Key, QString());
            EXPECT_FALSE(text.isEmpty()) << name << " " << k.Section.toStdString() << "/" << k.Key.toStdString();
            // The English file must match each default exactly; in the Spanish one, a text equal
            // to the English counts as untranslated, and more than 300 keys must differ from it.
            if (QLatin1String(name) == QLatin1String("en-US.xml"))
                EXPECT_EQ(text, k.English) << k.Key.toStdString();
            else if (text != k.English)
                ++translated;
        }
        if (QLatin1String(name) == QLatin1String("es-ES.xml")) {
            EXPECT_GT(translated, 300);
        }
    }
}

}  // namespace
