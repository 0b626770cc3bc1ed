/*
 * Checks the mnemonic helpers. WithMnemonic picks an ampersand letter for one text, given the
 * letters already taken. AssignMenuMnemonics walks a whole menu bar so that letters within each
 * menu stay distinct. Entries without an object name keep their text.
 */
#include <gtest/gtest.h>

#include "app/menumnemonics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

TEST(MenuMnemonics, FreeLettersWordStartsFirst)
{
    struct Case {
        const char* Text;
        const char* Used;
        const char* Expected;
    };
    // Each row holds the text, the letters already taken and the expected result. For example,
    // "Save as" with "s" taken skips the first word and marks the start of the next one. "Save"
    // with "s" taken falls back to "a" inside the word. A literal "&&" stays escaped, an existing
    // mnemonic is kept, and text with no free letter comes back unchanged.
    const Case cases[] = {
        {"Save", "", "&Save"},
        {"Save as", "s", "Save &as"},
        {"Save", "s", "S&ave"},
        {"Info && Errors...", "i", "Info && &Errors..."},
        {"&Open", "", "&Open"},
        {"...", "", "..."},
        {"ab", "ab", "ab"},
        {"Über", "", "&Über"},
        {"Vídeo", "vi", "Ví&deo"},
        {"Vídeo", "vdeo", "V&ídeo"},
    };
    for (const Case& c : cases) {
        QString used = QString::fromUtf8(c.Used);
        EXPECT_EQ(WithMnemonic(QString::fromUtf8(c.Text), used), QString::fromUtf8(c.Expected)) << c.Text;
    }
}

TEST(MenuMnemonics, EachMenuGetsDistinctLettersAndRunTimeEntriesStay)
{
    QMenuBar bar;
    QMenu* file = bar.addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("mnuMainFile"));
    QMenu* edit = bar.addMenu(QStringLiteral("E&dit"));
    edit->setObjectName(QStringLiteral("mnuMainEdit"));
    const auto add = [](QMenu* menu, const char* name, const char* text) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QAction* open = add(file, "actOpen", "Open");
    QAction* other = add(file, "actOther", "Open other");
    // This entry has an empty object name, as a run-time recent-file item would, so its text must
    // come back untouched.
    QAction* recent = add(file, "", "/home/me/film.srt");
    QAction* undo = add(edit, "actUndo", "Undo");
    AssignMenuMnemonics(&bar);
    EXPECT_EQ(file->title(), QStringLiteral("&File"));
    // A title that already carries a mnemonic keeps it, and its letter is not reused.
    EXPECT_EQ(edit->title(), QStringLiteral("E&dit"));
    EXPECT_EQ(open->text(), QStringLiteral("&Open"));
    EXPECT_EQ(other->text(), QStringLiteral("O&pen other")); // "o" is taken
    EXPECT_EQ(recent->text(), QStringLiteral("/home/me/film.srt"));
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo"));
}

} // namespace
