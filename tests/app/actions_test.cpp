#include <gtest/gtest.h>

#include "app/actionicons.h"
#include "app/actions.h"
#include "common/testenv.h"
#include "app/shortcuts.h"

#include <QAction>
#include <QIcon>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

// A window with the menus the table places actions in.
struct TTestWindow
{
    QMainWindow window;
    QToolBar* toolbar = new QToolBar(&window);
    QHash<QString, QAction*> actions;

    TTestWindow()
    {
        QSet<QString> menus;
        for (const TActionDef& d : MainActionTable()) {
            if (*d.Menu)
                menus.insert(QLatin1String(d.Menu));
            if (d.Flags & afSubmenu)
                menus.insert(QLatin1String(d.Name));
        }
        for (const QString& m : menus)
            window.menuBar()->addMenu(m)->setObjectName(m);
        actions = CreateMainActions(&window, toolbar);
    }
};

}  // namespace

TEST(MainActions, TableIsConsistent)
{
    QSet<QString> names, keywords;
    int keywordCount = 0;
    for (const TActionDef& d : MainActionTable()) {
        EXPECT_FALSE(names.contains(d.Name)) << d.Name;
        names.insert(d.Name);
        if (*d.Keyword) {
            ++keywordCount;
            EXPECT_FALSE(keywords.contains(d.Keyword)) << d.Keyword;
            keywords.insert(d.Keyword);
        }
        if (*d.Shortcut) {
            EXPECT_FALSE(ShortCutFromText(d.Shortcut).isEmpty()) << d.Name << " " << d.Shortcut;
        }
    }
    EXPECT_EQ(keywordCount, 84);

    TTestWindow w;
    EXPECT_TRUE(w.actions.value("actSubtitleLoad")->isEnabled());
    EXPECT_FALSE(w.actions.value("actSpellCheck")->isEnabled());   // its dialog comes later
    EXPECT_TRUE(w.actions.value("actTranslatorMode")->isChecked());
    EXPECT_EQ(w.actions.value("actSubtitleLoad")->shortcut(), QKeySequence("Ctrl+O"));
    // Built-in shortcuts do not collide.
    QHash<QKeySequence, QString> seen;
    for (QAction* a : w.actions) {
        if (a->shortcut().isEmpty())
            continue;
        EXPECT_FALSE(seen.contains(a->shortcut())) << a->objectName().toStdString() << " and " << seen.value(a->shortcut()).toStdString();
        seen.insert(a->shortcut(), a->objectName());
    }
}

TEST(ShortcutFile, ReplacesEveryShortcut)
{
    TTestWindow w;
    QTemporaryDir dir;
    const QString path = dir.filePath("CUDR.key");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("// comment\r\n"
            "/ also a comment\r\n"
            "\r\n"
            "save,ctrl+s\r\n"
            "undo,Ctrl+Z\n"
            "UNDO,cmd+shift+z\n"          // a later line for the same keyword wins
            " LOAD,Ctrl+L\n"              // a blank before the keyword matches nothing
            "FIND,NOSUCHKEY\n"            // an unusable text gives no shortcut
            "NOTAKEYWORD,F5\n"
            "no comma here\r"
            "JUMPTONEXTLINE,Alt+Down");
    f.close();

    ASSERT_TRUE(ReadShortCutsFromFile(path, w.actions));
    EXPECT_EQ(w.actions["actSubtitleSave"]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(w.actions["actUndo"]->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EXPECT_TRUE(w.actions["actSubtitleLoad"]->shortcut().isEmpty());
    EXPECT_TRUE(w.actions["actFind"]->shortcut().isEmpty());
    EXPECT_TRUE(w.actions["actSubtitleNew"]->shortcut().isEmpty());   // cleared, no line for it
    EXPECT_EQ(w.actions["actSubtitleNext"]->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Down));
}

TEST(ShortcutFile, MissingFileKeepsBuiltInShortcuts)
{
    TTestWindow w;
    EXPECT_FALSE(ReadShortCutsFromFile("/nonexistent/CUDR.key", w.actions));
    EXPECT_EQ(w.actions["actSubtitleNew"]->shortcut(), QKeySequence("Ctrl+N"));
}

// Every toolbar action has an icon, from the theme or from the shipped set; names are freedesktop ones.
TEST(ActionIcons, ToolbarActionsHaveIconsWithoutAnIconTheme)
{
    QMainWindow window;
    auto* toolbar = new QToolBar(&window);
    for (const TActionDef& d : MainActionTable())
        if (*d.Menu && d.Menu[0] == 'm' && !window.findChild<QMenu*>(QLatin1String(d.Menu))) {
            auto* menu = new QMenu(&window);
            menu->setObjectName(QLatin1String(d.Menu));
        }
    for (const TActionDef& d : MainActionTable())
        if ((d.Flags & afSubmenu) && !window.findChild<QMenu*>(QLatin1String(d.Name))) {
            auto* menu = new QMenu(&window);
            menu->setObjectName(QLatin1String(d.Name));
        }
    const QHash<QString, QAction*> actions = CreateMainActions(&window, toolbar);
    ApplyActionIcons(actions, toolbar, BuildPath("Icons/"));
    EXPECT_EQ(ActionIconName("actSubtitleSave"), "document-save");
    EXPECT_EQ(ActionIconName("actViewColShow"), "");
    int onToolbar = 0;
    for (QAction* a : toolbar->actions()) {
        if (a->isSeparator())
            continue;
        ++onToolbar;
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
        EXPECT_FALSE(a->icon().pixmap(24, 24).isNull()) << a->objectName().toStdString();
        EXPECT_FALSE(a->text().isEmpty());
    }
    EXPECT_GE(onToolbar, 10);
}

TEST(ShortcutFile, EncodingsLineEndsAndGarbage)
{
    struct TCase
    {
        const char* What;
        QByteArray Bytes;
        const char* Action;
        QKeySequence Expected;
        bool Applied = true;
    };
    const TCase cases[] = {
        {"UTF-8 BOM", "\xEF\xBB\xBFSAVE,Ctrl+K\n", "actSubtitleSave", QKeySequence(Qt::CTRL | Qt::Key_K)},
        {"UTF-16 BOM", QByteArray("\xFF\xFEU\0N\0D\0O\0,\0F\0" "6\0", 16), "actUndo", QKeySequence(Qt::Key_F6)},
        {"CR-only lines", "// c\rFIND,F3\rREDO,F4", "actFind", QKeySequence(Qt::Key_F3)},
        {"CMD reads as Ctrl", "settings,cmd+,\n", "actSettings", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {"garbage around a good line", QByteArray("\x01\x02\xFF,,,\n\x80\x81\nABOUT,F1\n", 19), "actAbout", QKeySequence(Qt::Key_F1)},
        // Not one usable line: the file is set aside and the built-in shortcuts stay.
        {"binary only", QByteArray("\x00\x01\x02\x03", 4), "actSubtitleSave", QKeySequence(Qt::CTRL | Qt::Key_S), false},
    };
    for (const TCase& c : cases) {
        TTestWindow w;
        QTemporaryDir dir;
        const QString path = dir.filePath("CUDR.key");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.Bytes);
        f.close();
        EXPECT_EQ(ReadShortCutsFromFile(path, w.actions), c.Applied) << c.What;
        EXPECT_EQ(w.actions[c.Action]->shortcut(), c.Expected) << c.What;
    }
}
