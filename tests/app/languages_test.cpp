/*
 * Checks that loading a language file renames the main window's menus, action texts and tooltips
 * and the grid's column headers. TLanguageWindow builds a window whose menus and actions carry the
 * object names the loader looks up. Each test writes an XML file into a temporary directory, calls
 * ReadLanguageForMain and compares the resulting texts, expecting English defaults wherever a key
 * is absent.
 */
#include <gtest/gtest.h>

#include "app/actions.h"
#include "app/languages.h"
#include "app/subtitlegrid.h"
#include "core/settings.h"

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTemporaryDir>

namespace {

struct TLanguageWindow
{
    QMainWindow window;
    TSubtitleGridModel grid;
    QHash<QString, QAction*> actions;

    TLanguageWindow()
    {
        // Menus come from a fixed list plus every menu and submenu named in the action table; the
        // set drops repeated names, so each menu is added once.
        QSet<QString> menus{"mnuMainFile", "mnuMainEdit", "mnuFind", "mnuMainTools", "mnuView", "mnuVideo", "mnuNetwork", "mnuHelp"};
        for (const TActionDef& d : MainActionTable()) {
            if (*d.Menu)
                menus.insert(QLatin1String(d.Menu));
            if (d.Flags & afSubmenu)
                menus.insert(QLatin1String(d.Name));
        }
        for (const QString& m : menus)
            window.menuBar()->addMenu(m)->setObjectName(m);
        // The returned hash maps each action's object name to its action, which is how the tests
        // below look up actSubtitleLoad and the others.
        actions = CreateMainActions(&window, nullptr);
    }
};

}  // namespace

TEST(Languages, MainWindowTextsFromFile)
{
    Options = DefaultOptions();
    // ShiftTime fills the %d of the shift texts: 250 gives "Mover 250ms más" from the file and,
    // with no ShiftLess key, "Shift 250ms less" from the English default.
    Options.ShiftTime = 250;
    QTemporaryDir dir;
    const QString path = dir.filePath("es-ES.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The spaces around the Load text must be trimmed, while Edit, New subtitle, ShiftLess and the
    // Show column have no key and keep their English texts.
    f.write(R"(<?xml version="1.0" encoding="utf-8"?>
<Lang>
  <Menus>
    <File><Title>Archivo</Title><Load>  Abrir...  </Load><LoadMenu>Cargar</LoadMenu></File>
    <Edit><ShiftMore>Mover %dms más</ShiftMore></Edit>
    <Find><Title>Buscar</Title></Find>
  </Menus>
  <Main>
    <Columns><Text>Texto</Text></Columns>
    <NextSubtitle>Siguiente</NextSubtitle>
  </Main>
</Lang>)");
    f.close();

    TLanguageWindow w;
    ReadLanguageForMain(&w.window, &w.grid, path);
    EXPECT_EQ(w.window.findChild<QMenu*>("mnuMainFile")->title(), "Archivo");
    EXPECT_EQ(w.window.findChild<QMenu*>("mnuMainFileLoadX")->title(), "Cargar");
    EXPECT_EQ(w.window.findChild<QMenu*>("mnuMainEdit")->title(), "Edit");   // key missing: English default
    EXPECT_EQ(w.actions["actSubtitleLoad"]->text(), "Abrir...");
    EXPECT_EQ(w.actions["actSubtitleLoad"]->toolTip(), "Abrir...");
    EXPECT_EQ(w.actions["actSubtitleNew"]->text(), "New subtitle");
    EXPECT_EQ(w.actions["actShiftMore"]->text(), QString::fromUtf8("Mover 250ms más"));
    EXPECT_EQ(w.actions["actShiftLess"]->text(), "Shift 250ms less");
    EXPECT_EQ(w.actions["actSubtitleNext"]->text(), "Siguiente");
    EXPECT_EQ(w.grid.headerData(scText, Qt::Horizontal, Qt::DisplayRole).toString(), "Texto");
    EXPECT_EQ(w.grid.headerData(scShow, Qt::Horizontal, Qt::DisplayRole).toString(), "Show");

    // A language without a file keeps the texts loaded before; the tooltips still follow the texts.
    ReadLanguageForMain(&w.window, &w.grid, dir.filePath("xx-XX.xml"));
    EXPECT_EQ(w.actions["actSubtitleLoad"]->text(), "Abrir...");
    EXPECT_EQ(w.window.findChild<QMenu*>("mnuMainFile")->title(), "Archivo");
    EXPECT_EQ(w.actions["actInfoAndErrors"]->toolTip(), "Info & Errors...");
}

TEST(Languages, ShiftTextIsALiteralAndAmpersandsStayShown)
{
    Options = DefaultOptions();
    Options.ShiftTime = 40;
    QTemporaryDir dir;
    const QString path = dir.filePath("xx.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only %d is replaced, each occurrence by ShiftTime, so "%s %n %d %d%%" becomes "%s %n 40
    // 40%%" with %s, %n and the doubled %% left literal.
    f.write("<L><Menus><Edit><ShiftMore>%s %n %d %d%%</ShiftMore></Edit>"
            "<Tools><InfoAndErrors>Info &amp; Errors</InfoAndErrors></Tools></Menus></L>");
    f.close();
    TLanguageWindow w;
    ReadLanguageForMain(&w.window, &w.grid, path);
    EXPECT_EQ(w.actions["actShiftMore"]->text(), "%s %n 40 40%%");
    // The XML entity yields one ampersand; the action text doubles it so Qt shows it instead of
    // taking it as a mnemonic marker, while the tooltip keeps the single one.
    EXPECT_EQ(w.actions["actInfoAndErrors"]->text(), "Info && Errors");
    EXPECT_EQ(w.actions["actInfoAndErrors"]->toolTip(), "Info & Errors");
}
