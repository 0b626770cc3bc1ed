/*
 * Checks the helpers that fill combo boxes and menus with encodings, formats, frame rates, styles,
 * actors and dictionaries. Each test fills a fresh widget, then reads back its items, item data
 * and current selection, and calls the matching select or read helper where one exists. The
 * file-backed fillers are also run on a missing or empty source, to show that the box keeps what
 * it held.
 */
#include <gtest/gtest.h>

#include "controls/listfill.h"

#include <QAction>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

namespace {

// An ASSERT in a void helper only returns from this helper on failure, so the calling test keeps
// running.
void WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

}  // namespace

TEST(ListFilling, EncodingsKeepTheirCodePages)
{
    QComboBox box;
    FillComboWithEncodings(&box);
    // Right after filling, the selection is already the UTF-8 entry, so a caller needs no extra
    // step to get a default.
    ASSERT_EQ(box.count(), 140);
    EXPECT_EQ(box.currentText(), "65001: utf-8");
    EXPECT_EQ(SelectedCodePage(&box), 65001);
    EXPECT_EQ(box.itemText(43), "1252: Windows-1252");
    EXPECT_TRUE(SelectCodePage(&box, 50222));
    EXPECT_EQ(box.currentText(), "50222: iso-2022-jp");
    EXPECT_EQ(SelectedCodePage(&box), 50222);
}

TEST(ListFilling, FormatsSkippedKeepLaterIndexes)
{
    QComboBox box;
    // The callback gives an empty name for format 2, so five formats become four items: 0, 1, 3
    // and 4. "Format 3" sits at list position 2, yet the read-back gives 3, because the helpers
    // work with the format index and not with the position.
    FillComboWithFormats(&box, 5, [](int i) { return i == 2 ? QString() : QStringLiteral("Format %1").arg(i); });
    ASSERT_EQ(box.count(), 4);
    EXPECT_EQ(box.currentIndex(), 0);
    ASSERT_TRUE(SelectFormatIndex(&box, 3));
    EXPECT_EQ(box.currentText(), "Format 3");
    EXPECT_EQ(SelectedFormatIndex(&box), 3);
    // No item carries format 2, so selecting it fails and returns false.
    EXPECT_FALSE(SelectFormatIndex(&box, 2));

    FillComboWithFormats(&box, 0, [](int) { return QStringLiteral("x"); });
    EXPECT_EQ(box.count(), 4);   // no formats reported: the box keeps what it held
}

TEST(ListFilling, FrameRates)
{
    QComboBox editable, plain;
    FillComboWithFPS(&editable, true);
    FillComboWithFPS(&plain, false);
    ASSERT_EQ(editable.count(), 8);
    EXPECT_EQ(editable.itemText(2), "23.976");
    EXPECT_EQ(editable.itemText(6), "29.997");
    EXPECT_EQ(editable.currentIndex(), 0);
    EXPECT_EQ(plain.currentText(), "30");
    EXPECT_FLOAT_EQ(plain.itemData(3).toFloat(), 23.978f);
}

TEST(ListFilling, StylesActorsAndDictionaries)
{
    QTemporaryDir dir;
    QComboBox styles;
    styles.addItem("kept");
    FillComboWithStyles(&styles, dir.filePath("CUDR.kns"));          // missing file: box unchanged
    EXPECT_EQ(styles.itemText(0), "kept");
    // The malformed second line is skipped. "B" then gets item data 1 even though it is the file's
    // third line, so the data counts accepted styles rather than file lines.
    WriteFile(dir.filePath("CUDR.kns"), "A,Mono,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2\nbad line\n"
                                        "B,Mono,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2\n");
    FillComboWithStyles(&styles, dir.filePath("CUDR.kns"));
    ASSERT_EQ(styles.count(), 2);
    EXPECT_EQ(styles.currentText(), "A");
    EXPECT_EQ(styles.itemData(1).toInt(), 1);

    QComboBox actors;
    actors.addItem("kept");
    WriteFile(dir.filePath("empty.act"), "");
    FillComboWithActors(&actors, dir.filePath("empty.act"));
    EXPECT_EQ(actors.count(), 1);
    // A non-empty file replaces the "kept" item. Only the CRLF line ends are taken off: " Bob "
    // keeps its spaces.
    WriteFile(dir.filePath("CUDR.act"), "Anna\r\n Bob \r\n");
    FillComboWithActors(&actors, dir.filePath("CUDR.act"));
    ASSERT_EQ(actors.count(), 2);
    EXPECT_EQ(actors.itemText(1), " Bob ");

    QDir(dir.path()).mkdir("Dictionaries");
    const QString dics = dir.filePath("Dictionaries");
    QMenu menu;
    FillMenuWithDictionaries(&menu, dics, "en_US", {});
    EXPECT_TRUE(menu.actions().isEmpty());
    // The .aff file adds no entry. Each .dic file gives one checkable action, and only the one
    // matching the current name is checked.
    WriteFile(dics + "/en_US.dic", "");
    WriteFile(dics + "/es_ES.dic", "");
    WriteFile(dics + "/en_US.aff", "");
    QString clicked;
    FillMenuWithDictionaries(&menu, dics, "en_US", [&](const QString& n) { clicked = n; });
    ASSERT_EQ(menu.actions().size(), 2);
    for (QAction* a : menu.actions()) {
        EXPECT_TRUE(a->objectName().startsWith("dic_"));
        EXPECT_EQ(a->isChecked(), a->text() == "en_US");
    }
    // The callback receives the text of the action that was triggered.
    menu.actions()[0]->trigger();
    EXPECT_EQ(clicked, menu.actions()[0]->text());

    QComboBox box;
    FillComboWithDictionaries(&box, dics, "es_ES");
    EXPECT_EQ(box.currentText(), "es_ES");
    QComboBox other;
    // A current name with no matching dictionary leaves the first item selected.
    FillComboWithDictionaries(&other, dics, "fr_FR");
    EXPECT_EQ(other.currentIndex(), 0);
}
