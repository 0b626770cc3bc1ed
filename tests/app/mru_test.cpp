/*
 * Tests TQVMRU, the recent-files list. Add puts a name first, moves a repeated name to the front
 * and trims the list to eight entries. Each change rebuilds the attached menu with one action per
 * name. SaveToJSON and LoadFromJSON carry the list through a file holding an "MRU" array. The
 * tests cover escaping, letter case per platform, and missing, empty and malformed files.
 */
#include <gtest/gtest.h>

#include "controls/recentfiles.h"

#include <QAction>
#include <QFile>
#include <QJsonDocument>
#include <QMenu>
#include <QTemporaryDir>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A failed open yields an empty array, which then fails the content checks below.
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}  // namespace

TEST(RecentFiles, AddMovesTrimsAndBuildsMenu)
{
    QMenu menu;
    QStringList clicked;
    TQVMRU mru(&menu);
    mru.SetOnMRUItemClick([&](const QString& name) { clicked << name; });
    // Nine adds against a cap of eight drop the oldest, number 1, so the list runs from 9 down to
    // 2.
    for (int i = 1; i <= 9; ++i)
        mru.Add(QStringLiteral("/films/%1 & co.srt").arg(i));
    ASSERT_EQ(mru.Items().size(), 8);
    EXPECT_EQ(mru.Items().first(), "/films/9 & co.srt");
    EXPECT_EQ(mru.Items().last(), "/films/2 & co.srt");

    // Re-adding a name already in the list moves it to the front instead of duplicating it, so the
    // size stays eight.
    mru.Add("/films/5 & co.srt");
    EXPECT_EQ(mru.Items().first(), "/films/5 & co.srt");
    EXPECT_EQ(mru.Items().size(), 8);

    const QList<QAction*> items = menu.actions();
    ASSERT_EQ(items.size(), 8);
    EXPECT_TRUE(menu.isEnabled());
    for (int i = 0; i < 8; ++i) {
        // Each action is named "mru_<index>" and carries the full path in data(), whatever text
        // the menu shows.
        EXPECT_EQ(items[i]->objectName(), QStringLiteral("mru_%1").arg(i));
        EXPECT_EQ(items[i]->data().toString(), mru.Items()[i]);
    }
    // After the move the order is 5, 9, 8, ..., so index 1 is the "9" path, and triggering it
    // hands that path to the click callback.
    items[1]->trigger();
    EXPECT_EQ(clicked, QStringList{"/films/9 & co.srt"});
}

TEST(RecentFiles, LetterCaseFollowsThePlatform)
{
    TQVMRU mru;
    mru.Add("/a/Movie.srt");
    mru.Add("/a/other.srt");
    mru.Add("/a/MOVIE.srt");
#if defined(Q_OS_LINUX)
    // Names differing only in case are different files here.
    EXPECT_EQ(mru.Items(), (QStringList{"/a/MOVIE.srt", "/a/other.srt", "/a/Movie.srt"}));
#else
    // Here the third add matches "/a/Movie.srt" ignoring case, so it moves that entry to the front
    // under its first spelling rather than adding a third name.
    EXPECT_EQ(mru.Items(), (QStringList{"/a/Movie.srt", "/a/other.srt"}));
#endif
}

TEST(RecentFiles, SaveAndLoadKeepAnyName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("CUDR.mru");
    // The names cover spaces, backslashes, quotes, control characters, non-ASCII text and a string
    // shaped like JSON. All of them must survive the escaping unchanged.
    const QStringList names{
        "/Users/a/Movie 1.srt",
        "C:\\subs\\b.ass",
        "/x/say \"hi\".srt",
        QString("/x/tab\there\nline\x01.srt"),
        QString::fromUtf8("/x/ñandú/字幕.srt"),
        "/x/a}],\"MRU\":[\"evil.srt",
    };
    TQVMRU mru;
    // Adding in reverse leaves names[0] newest, so Items() should equal names in order.
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        mru.Add(*it);
    ASSERT_TRUE(mru.SaveToJSON(path));

    const QByteArray raw = ReadAll(path);
    // The file begins with the three-byte UTF-8 byte-order mark, followed by compact JSON with the
    // newest name first.
    EXPECT_TRUE(raw.startsWith("\xEF\xBB\xBF{\"MRU\":[\"/Users/a/Movie 1.srt\","));
    EXPECT_TRUE(raw.endsWith("]}\n"));
    QJsonParseError err;
    // mid(3) hands the parser only the JSON after the byte-order mark.
    QJsonDocument::fromJson(raw.mid(3), &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << raw.constData();

    QMenu menu;
    TQVMRU loaded(&menu);
    loaded.LoadFromJSON(path);
    EXPECT_EQ(loaded.Items(), names);
    EXPECT_EQ(menu.actions().size(), names.size());
}

TEST(RecentFiles, EmptyMissingAndBrokenFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("CUDR.mru");

    QMenu menu;
    TQVMRU mru(&menu);
    mru.LoadFromJSON(path);                 // missing: nothing happens, the menu keeps its state
    EXPECT_TRUE(mru.Items().isEmpty());
    EXPECT_TRUE(menu.isEnabled());

    mru.Add("/a.srt");
    ASSERT_TRUE(mru.SaveToJSON(path));
    TQVMRU empty;
    EXPECT_TRUE(empty.SaveToJSON(path));    // an empty list keeps the last run's file
    TQVMRU again;
    again.LoadFromJSON(path);
    EXPECT_EQ(again.Items(), QStringList{"/a.srt"});

    // A text that is not JSON, a top-level array, and an "MRU" that is not an array each give an
    // empty list. In the last case the number, the null, the empty string and the repeated
    // "/b.srt" are dropped, leaving one entry.
    struct Case { const char* content; QStringList expected; };
    const Case cases[] = {
        {"not json at all", {}},
        {"[\"/a.srt\"]", {}},
        {"{\"MRU\":\"/a.srt\"}", {}},
        {"{\"MRU\":[1,\"/b.srt\",null,\"/b.srt\",\"\"]}", {"/b.srt"}},
    };
    for (const Case& c : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        mru.LoadFromJSON(path);
        EXPECT_EQ(mru.Items(), c.expected) << c.content;
    }
    // The menu still shows the single action from the last case.
    EXPECT_TRUE(menu.isEnabled());
    EXPECT_EQ(menu.actions().size(), 1);
    // Loading a missing file leaves the list as it is. Clear then empties it and disables the
    // menu.
    mru.LoadFromJSON(path + ".none");
    mru.Clear();
    EXPECT_FALSE(menu.isEnabled());
}

// A huge or hand-made file: the list keeps its count and absurd names are skipped.
TEST(RecentFiles, LoaderKeepsItsCountAndSkipsAbsurdNames)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("CUDR.mru");
    // The first name is 5001 characters long and is skipped as absurd. Of the following 100000
    // names only the first eight are kept, which gives "/f0.srt" through "/f7.srt".
    QByteArray content = "{\"MRU\":[\"/" + QByteArray(5000, 'x') + "\"";
    for (int i = 0; i < 100000; ++i)
        content += ",\"/f" + QByteArray::number(i) + ".srt\"";
    content += "]}";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QMenu menu;
    TQVMRU mru(&menu);
    mru.LoadFromJSON(path);
    ASSERT_EQ(mru.Items().size(), 8);
    EXPECT_EQ(mru.Items().first(), "/f0.srt");
    EXPECT_EQ(mru.Items().last(), "/f7.srt");
    EXPECT_EQ(menu.actions().size(), 8);
}
