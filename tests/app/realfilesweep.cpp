// The real-file sweep: every subtitle file of a folder opened in the main window, offscreen, one user
// edit made on the middle row that has text, saved with the user's key, and the saved bytes compared
// with the opened ones: only the edit may differ. Each file runs in a child process of its own, with
// a time limit per pass, so that a crash or a hang is reported and the sweep goes on.
//
// realfilesweep [options] FOLDER
//   --passes text,time,delete,insert,translation   the passes to run (all by default)
//   --known FILE     differences known, one a line: pass<TAB>file<TAB>reason; any other fails the run
//   --jobs N         files at once (2)
//   --timeout S      seconds a pass may take (60)
//   --keep DIR       keeps every saved file as DIR/<pass>/<file>
//   --lines N        differing lines shown per file (3)
//   --row WHICH      the row edited among those that have text: first, middle (the default) or last
//
// Passes, each in a window of its own on a copy of the file:
//   text         one character typed at the end of the row's text, then Ctrl+S
//   time         the show time typed 100 ms later into the show-time box, then Ctrl+S
//   delete       Edit › Delete selected on the row, then Ctrl+S
//   insert       Edit › Insert subtitle after the row, a word typed into the new row, then Ctrl+S
//   translation  in translator mode, a copy of the file loaded as the translation of the file (Load ›
//                Translation...), one character typed at the end of the row's translation, File › Save ›
//                Translation into that copy: the copy is compared, and the original must stay as it was
// Besides the bytes, the saved file is opened again and must read back as the opened one with the edit.
#include "sweepcompare.h"

#include "app/mainform.h"
#include "app/messages.h"
#include "app/subtitlegrid.h"
#include "app/timebox.h"
#include "core/document.h"
#include "core/enginebridge.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using namespace sweep;

const QStringList AllPasses = {QStringLiteral("text"), QStringLiteral("time"), QStringLiteral("delete"),
                               QStringLiteral("insert"), QStringLiteral("translation")};
constexpr int LinesShown = 3;

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---------------------------------------------------------------------------------------------------
// One pass on one file, in the window.

struct TPassResult {
    QString Status; // identical, differs, failed, skipped
    QString Format;
    QString Detail;
};

struct TRow {
    uint32_t Show = 0, Hide = 0;
    QString Text;
};

QList<TRow> Rows(bool translation = false)
{
    QList<TRow> rows;
    for (int i = 0; i < Subtitles->Count(); ++i)
        rows << TRow{(*Subtitles)[i].InitialTime, (*Subtitles)[i].FinalTime,
                     translation ? (*Subtitles)[i].Translation : (*Subtitles)[i].Text};
    return rows;
}

QString RowText(const TRow& r)
{
    return QStringLiteral("%1-%2 \"%3\"").arg(r.Show).arg(r.Hide).arg(r.Text);
}

// What the saved file reads back as, against the opened rows with the edit: empty when alike.
// impliedEnd: the format writes no end for the last cue (SAMI, SCC); it reads back at a fixed length
// after the start, or at the start of a cue added after it. scc: a caption painted on over the rows
// of the one before, which it follows at once, moved later: that one shows until it comes; a row
// inserted (asked: as the grid had it) over the time of the next caption, which it cannot overlap,
// comes on the frames before that one: the row it follows ends when it shows.
QString ReadBackDifference(const QString& pass, QList<TRow> before, const QList<TRow>& after, int row, bool impliedEnd, bool scc,
                           const TRow& asked = {})
{
    const QList<TRow> opened = before;
    if (scc && pass == QLatin1String("insert") && row + 1 < before.size() && after.size() == before.size() + 1 &&
        before[row + 1].Show < asked.Hide && after[row].Hide == after[row + 1].Show &&
        after[row + 1].Show > before[row].Show && after[row + 1].Show < before[row + 1].Show)
        before[row].Hide = after[row].Hide;
    // Every row of the one before, in order, is a row of this one or its start (this one may be
    // painted above them).
    const auto rowsKept = [](const QString& was, const QString& now) {
        const QStringList all = now.split(u'|');
        qsizetype j = 0;
        for (const QString& line : was.split(u'|')) {
            while (j < all.size() && !all[j].startsWith(line))
                ++j;
            if (j++ == all.size())
                return false;
        }
        return true;
    };
    if (scc && pass == QLatin1String("time") && row > 0 && after.size() == before.size() &&
        before[row - 1].Hide == before[row].Show && rowsKept(before[row - 1].Text, before[row].Text) &&
        after[row - 1].Hide == after[row].Show)
        before[row - 1].Hide = after[row - 1].Hide;
    // SCC: a row whose new show time reaches its hide time, which no caption can end before, keeps its
    // length (to a millisecond of frame rounding).
    if (scc && pass == QLatin1String("time") && row < before.size() && row < after.size() &&
        int64_t(before[row].Show) + ShowStep >= int64_t(before[row].Hide) &&
        std::abs((int64_t(after[row].Hide) - after[row].Show) - (int64_t(before[row].Hide) - before[row].Show)) <= 1)
        before[row].Hide = after[row].Hide;
    // SCC: a row that showed until the next one came, moved later with the words after it on its line
    // (a word a frame) and left fewer frames than they take: the next ones, each painted on over the
    // one before and showing until the one after it came, whose starts are among them come as many
    // frames later (to a frame of the move), each row ending as the next comes; where the last is
    // among them, its implied end follows.
    if (scc && pass == QLatin1String("time") && after.size() == before.size() &&
        int64_t(opened[row].Hide) - opened[row].Show - ShowStep < 100) {
        const int64_t moved = int64_t(after[row].Show) - before[row].Show;
        for (qsizetype j = row + 1; j < before.size() && moved > 0 && moved <= ShowStep + 34; ++j) {
            const int64_t pushed = int64_t(after[j].Show) - before[j].Show;
            if (opened[j - 1].Hide != opened[j].Show || !rowsKept(opened[j - 1].Text, opened[j].Text) ||
                after[j - 1].Hide != after[j].Show || after[j].Text != before[j].Text || std::abs(pushed - moved) > 1)
                break;
            before[j - 1].Hide = after[j - 1].Hide;
            before[j].Show = after[j].Show;
            if (impliedEnd && j == before.size() - 1 && std::abs(int64_t(after[j].Hide) - before[j].Hide - pushed) <= 1)
                before[j].Hide = after[j].Hide;
        }
    }
    // SCC: a row added where the next one, painted on over the rows shown, comes: that one comes after
    // its flip and the codes that painted its own rows, at most ten frames later, its implied end
    // following where it is the last.
    if (scc && pass == QLatin1String("insert") && row + 1 < before.size() && after.size() == before.size() + 1 &&
        opened[row + 1].Show == opened[row].Hide && rowsKept(opened[row].Text, opened[row + 1].Text) &&
        after[row + 2].Text == before[row + 1].Text) {
        const int64_t pushed = int64_t(after[row + 2].Show) - before[row + 1].Show;
        if (pushed > 0 && pushed <= 334) {
            before[row + 1].Show = after[row + 2].Show;
            if (impliedEnd && row + 1 == before.size() - 1 && std::abs(int64_t(after[row + 2].Hide) - before[row + 1].Hide - pushed) <= 1)
                before[row + 1].Hide = after[row + 2].Hide;
        }
    }
    if (impliedEnd && row == before.size() - 1 && after.size() > row) {
        if (pass == QLatin1String("time") && after[row].Hide == before[row].Hide + ShowStep)
            before[row].Hide = after[row].Hide;
        if (pass == QLatin1String("insert") && after.size() > row + 1 && after[row].Hide == after[row + 1].Show)
            before[row].Hide = after[row].Hide;
    }
    if (pass == QLatin1String("text") || pass == QLatin1String("translation"))
        before[row].Text += Typed;
    else if (pass == QLatin1String("delete"))
        before.removeAt(row);
    if (before.size() + (pass == QLatin1String("insert") ? 1 : 0) != after.size())
        return QStringLiteral("reads back %1 rows, not %2").arg(after.size()).arg(before.size() + (pass == QLatin1String("insert") ? 1 : 0));
    QList<TRow> got = after;
    if (pass == QLatin1String("insert")) {
        if (got[row + 1].Text != Word)
            return QStringLiteral("the new row reads back as %1").arg(RowText(got[row + 1]));
        got.removeAt(row + 1);
    }
    // The typed character may land inside the row's closing formatting tags.
    if (pass == QLatin1String("text") || pass == QLatin1String("translation")) {
        static const QRegularExpression tags(QStringLiteral("\\{[^}]*\\}"));
        if (QString(got[row].Text).remove(tags) == QString(before[row].Text).remove(tags))
            got[row].Text = before[row].Text;
    }
    // Frame-based formats round a time to a frame.
    const auto near = [](int64_t a, int64_t b) { return std::abs(a - b) <= 50; };
    for (qsizetype i = 0; i < before.size(); ++i) {
        const bool moved = pass == QLatin1String("time") && i == row;
        if (got[i].Text != before[i].Text || got[i].Hide != before[i].Hide ||
            (moved ? !near(got[i].Show, int64_t(before[i].Show) + ShowStep) : got[i].Show != before[i].Show))
            return QStringLiteral("row %1 reads back as %2, not %3%4").arg(i).arg(RowText(got[i]), RowText(before[i]),
                moved ? QStringLiteral(" moved by %1 ms").arg(ShowStep) : QString());
    }
    return {};
}

class TPassRunner {
public:
    TPassRunner(const QString& engine, const QString& keep) : FEngine(engine), FKeep(keep) {}

    TPassResult Run(const QString& source, const QString& pass)
    {
        TPassResult result;
        QTemporaryDir dir;
        const QString name = QFileInfo(source).fileName();
        const QString path = dir.filePath(name);
        const QString translation = dir.filePath(QStringLiteral("translation-") + name);
        const QByteArray original = ReadBytes(source);
        for (const QString& copy : {path, translation}) {
            QFile::copy(source, copy);
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        }
        FMessages.clear();
        FAnswer = TMessageAnswer::No;
        SetMessageHook([this](TMessageKind kind, const QString& text) {
            FMessages << text;
            return kind == TMessageKind::YesNoCancel || kind == TMessageKind::YesNo ? FAnswer : TMessageAnswer::Ok;
        });
        FForm = new TfrmMain(QStringList(), FEngine); // Close deletes it
        if (!FForm->Started()) {
            result.Status = QStringLiteral("failed");
            result.Detail = QStringLiteral("the engine did not start");
            Close();
            return result;
        }
        FForm->resize(1000, 700);
        FForm->show();
        FForm->activateWindow();
        (void)QTest::qWaitForWindowActive(FForm);
        const bool translating = pass == QLatin1String("translation");
        if (FForm->TranslatorMode() != translating)
            FForm->Action(QStringLiteral("actTranslatorMode"))->trigger();
        if (!FForm->OpenSubtitleFile(path)) {
            result.Status = QStringLiteral("failed");
            result.Detail = QStringLiteral("did not open: ") + FMessages.join(QStringLiteral(" / "));
            Close();
            return result;
        }
        const int32_t codePage = Engine->CodePage(); // read again in it: a guess on other bytes may differ
        QString description, extensions;
        Engine->GetFormatInfo(SubtitleInfo.Original.Format, description, extensions);
        result.Format = description.isEmpty() ? QStringLiteral("format %1").arg(SubtitleInfo.Original.Format) : description;
        if (translating && !Answering(QStringLiteral("actSubtitleLoadTranslation"), translation)) {
            result.Status = QStringLiteral("failed");
            result.Detail = QStringLiteral("Load › Translation... showed no file dialog");
            Close();
            return result;
        }
        // Back from the file dialogs, the window is the active one, as when the user comes back to it.
        FForm->activateWindow();
        (void)QTest::qWaitForWindowActive(FForm);
        const QList<TRow> before = Rows(translating);
        QList<int> texted;
        for (int i = 0; i < before.size(); ++i)
            if (!QString(before[i].Text).remove(u'|').trimmed().isEmpty())
                texted << i;
        if (texted.isEmpty()) {
            result.Status = QStringLiteral("skipped");
            result.Detail = QStringLiteral("no row has text");
            Close();
            return result;
        }
        const int row = FRow == QLatin1String("first") ? texted.front()
                        : FRow == QLatin1String("last")  ? texted.back()
                                                         : texted[texted.size() / 2];
        if (pass == QLatin1String("delete") && before.size() == 1) {
            // The save actions want a row.
            result.Status = QStringLiteral("skipped");
            result.Detail = QStringLiteral("deleting the only row leaves nothing to save");
            Close();
            return result;
        }
        FMessages.clear();
        const QString edited = Edit(pass, row);
        if (!edited.isEmpty()) {
            result.Status = QStringLiteral("failed");
            result.Detail = edited;
            Close();
            return result;
        }
        const QList<TRow> asked = Rows(translating);
        if (translating) {
            // The save dialog offers a name: the loaded translation's, and the replace question is
            // answered Yes; that question is no finding.
            FAnswer = TMessageAnswer::Yes;
            Answering(QStringLiteral("actSubtitleSaveTranslation"), translation);
            FAnswer = TMessageAnswer::No;
            FMessages.removeIf([&](const QString& m) { return m.startsWith(translation + QStringLiteral(" already exists.")); });
        } else {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : FForm->Grid(), Qt::Key_S, Qt::ControlModifier);
        }
        // The save dialog gives the name the extension of the format chosen (the translation's own):
        // "x.webvtt" is saved as "x.vtt"; the file the program wrote is compared.
        const QString saved = translating && !SubtitleInfo.Translation.FileName.isEmpty() ? SubtitleInfo.Translation.FileName
                              : translating                                            ? translation
                                                                                       : path;
        const bool stillChanged = translating ? SubtitleInfo.Translation.Changed : SubtitleInfo.Original.Changed;
        const QString status = FForm->StatusText(0);
        const QByteArray now = ReadBytes(saved);
        if (!FKeep.isEmpty()) {
            QDir().mkpath(FKeep + u'/' + pass);
            const QString kept = FKeep + u'/' + pass + u'/' + name;
            QFile::remove(kept);
            QFile::copy(saved, kept);
        }
        QStringList why;
        if (stillChanged)
            why << QStringLiteral("still marked changed after the save");
        if (!FMessages.isEmpty())
            why << QStringLiteral("said: ") + FMessages.join(QStringLiteral(" / "));
        if (status.contains(QLatin1String("written anew")))
            why << QStringLiteral("status: ") + status;
        if (translating && saved != translation && ReadBytes(translation) != original)
            why << QStringLiteral("the loaded translation file changed, though saved as ") + QFileInfo(saved).fileName();
        if (translating && ReadBytes(path) != original)
            why << QStringLiteral("the original file changed");
        const TKind kind = KindOf(result.Format, original);
        const QString bytes = Compare(kind, pass, original, now);
        if (!bytes.isEmpty())
            why << bytes;
        // Opened again, the saved file reads as the rows with the edit.
        FMessages.clear();
        if (FForm->OpenSubtitleFile(saved, 0, codePage)) {
            const QString back = ReadBackDifference(pass, before, Rows(), row, kind == TKind::Sami || kind == TKind::Scc, kind == TKind::Scc,
                                                    pass == QLatin1String("insert") && row + 1 < asked.size() ? asked[row + 1] : TRow{});
            if (!back.isEmpty())
                why << back;
        } else {
            why << QStringLiteral("the saved file does not open again");
        }
        result.Status = why.isEmpty() ? QStringLiteral("identical") : QStringLiteral("differs");
        if (!why.isEmpty()) {
            result.Detail = QStringLiteral("row %1: %2\n").arg(row).arg(why.join(QStringLiteral("; ")));
            result.Detail += FirstDifferences(kind, original, now, FLines);
        }
        Close();
        return result;
    }

    int FLines = LinesShown;
    QString FRow = QStringLiteral("middle");

private:
    void Close()
    {
        FAnswer = TMessageAnswer::No;
        FForm->close();
        delete FForm;
        FForm = nullptr;
        SetMessageHook({});
    }

    QPlainTextEdit* Memo(bool translation) { return translation ? FForm->Form()->memTranslation : FForm->Form()->memSubtitle; }

    // A left click on the row's text cell.
    void Click(int row)
    {
        TSubtitleGrid* grid = FForm->Grid();
        grid->scrollTo(grid->model()->index(row, scText));
        const QRect cell = grid->visualRect(grid->model()->index(row, scText));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    void TypeAtEnd(QPlainTextEdit* memo, const QString& text)
    {
        memo->setFocus(Qt::OtherFocusReason);
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, text);
    }

    // The user's edit of the pass on the row; what went wrong, if anything.
    QString Edit(const QString& pass, int row)
    {
        Click(row);
        if (FForm->Grid()->Selected() != row)
            return QStringLiteral("a click did not select row %1").arg(row);
        const QString was = (*Subtitles)[row].Text;
        if (pass == QLatin1String("text")) {
            TypeAtEnd(Memo(false), Typed);
            if ((*Subtitles)[row].Text != was + Typed)
                return QStringLiteral("typing made the row \"%1\"").arg((*Subtitles)[row].Text);
        } else if (pass == QLatin1String("translation")) {
            const QString tr = (*Subtitles)[row].Translation;
            TypeAtEnd(Memo(true), Typed);
            if ((*Subtitles)[row].Translation != tr + Typed)
                return QStringLiteral("typing made the translation \"%1\"").arg((*Subtitles)[row].Translation);
        } else if (pass == QLatin1String("time")) {
            auto* show = FForm->findChild<TTimeBox*>(QStringLiteral("tmdShow"));
            const uint32_t at = (*Subtitles)[row].InitialTime;
            show->setFocus(Qt::OtherFocusReason);
            show->selectAll();
            QTest::keyClicks(show, TTimeBox::TimeText(int64_t(show->Value()) + ShowStep));
            QTest::keyClick(show, Qt::Key_Return);
            if ((*Subtitles)[row].InitialTime != at + ShowStep)
                return QStringLiteral("the show time became %1, not %2").arg((*Subtitles)[row].InitialTime).arg(at + ShowStep);
        } else if (pass == QLatin1String("delete")) {
            const int count = Subtitles->Count();
            FForm->Action(QStringLiteral("actSubtitleDelete"))->trigger();
            if (Subtitles->Count() != count - 1)
                return QStringLiteral("Delete left %1 of %2 rows").arg(Subtitles->Count()).arg(count);
        } else if (pass == QLatin1String("insert")) {
            const int count = Subtitles->Count();
            FForm->Action(QStringLiteral("actSubtitleInsert"))->trigger();
            if (Subtitles->Count() != count + 1 || FForm->Grid()->Selected() != row + 1)
                return QStringLiteral("Insert made %1 rows, the row %2 current").arg(Subtitles->Count()).arg(FForm->Grid()->Selected());
            TypeAtEnd(Memo(false), Word);
            if ((*Subtitles)[row + 1].Text != Word)
                return QStringLiteral("typing made the new row \"%1\"").arg((*Subtitles)[row + 1].Text);
        }
        return {};
    }

    // Runs the action; a file dialog it opens is answered with `file`, any other dialog closed and
    // recorded. True when a file dialog came.
    bool Answering(const QString& action, const QString& file)
    {
        bool answered = false;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                answered = true;
                if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    edit->setText(file);
                else
                    dialog->selectFile(file);
                static_cast<QDialog*>(dialog)->accept();
            } else if (auto* other = qobject_cast<QDialog*>(modal)) {
                FMessages << QStringLiteral("dialog: ") + other->windowTitle();
                other->reject();
            }
        });
        timer.start();
        FForm->Action(action)->trigger();
        return answered;
    }

    QString FEngine, FKeep;
    TfrmMain* FForm = nullptr;
    QStringList FMessages;
    TMessageAnswer FAnswer = TMessageAnswer::No;
};

// The child: runs the passes on one file, each result a line of JSON after a line naming the pass.
int RunChild(const QString& file, const QStringList& passes, const QString& keep, int lines, const QString& row)
{
    const QString engine = QCoreApplication::applicationDirPath() + QStringLiteral("/CaptionCore/") + EngineLibraryFileName();
    TPassRunner runner(engine, keep);
    runner.FLines = lines;
    runner.FRow = row;
    for (const QString& pass : passes) {
        std::printf("@@start %s\n", qPrintable(pass));
        std::fflush(stdout);
        const TPassResult r = runner.Run(file, pass);
        const QJsonObject o{{"pass", pass}, {"status", r.Status}, {"format", r.Format}, {"detail", r.Detail}};
        std::printf("@@result %s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// The parent: every file in a child, the figures, the differences against the known list.

struct TFileRun {
    QString Path, Relative;
    QStringList Pending;
    std::unique_ptr<QProcess> Process;
    QByteArray Out, Err;
    QString Current, Format;
    QElapsedTimer Clock;
};

struct TOutcome {
    QString Relative, Pass, Status, Format, Detail;
};

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QStringList passes = AllPasses;
    QString known, keep, child, row = QStringLiteral("middle");
    QStringList folders;
    int jobs = 2, timeout = 60, lines = LinesShown;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--passes")) {
            passes = next.split(u',', Qt::SkipEmptyParts);
            ++i;
        } else if (a == QLatin1String("--known")) {
            known = next;
            ++i;
        } else if (a == QLatin1String("--jobs") || a == QLatin1String("-j")) {
            jobs = std::max(1, next.toInt());
            ++i;
        } else if (a == QLatin1String("--timeout")) {
            timeout = std::max(1, next.toInt());
            ++i;
        } else if (a == QLatin1String("--keep")) {
            keep = QFileInfo(next).absoluteFilePath();
            ++i;
        } else if (a == QLatin1String("--lines")) {
            lines = std::max(1, next.toInt());
            ++i;
        } else if (a == QLatin1String("--row")) {
            row = next;
            ++i;
            if (row != QLatin1String("first") && row != QLatin1String("middle") && row != QLatin1String("last")) {
                std::fprintf(stderr, "unknown row %s (rows: first, middle, last)\n", qPrintable(row));
                return 2;
            }
        } else if (a == QLatin1String("--child")) {
            child = next;
            ++i;
        } else if (a.startsWith(u'-')) {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(a));
            return 2;
        } else {
            folders << a;
        }
    }
    for (const QString& p : passes)
        if (!AllPasses.contains(p)) {
            std::fprintf(stderr, "unknown pass %s (passes: %s)\n", qPrintable(p), qPrintable(AllPasses.join(u',')));
            return 2;
        }

    if (!child.isEmpty()) {
        // Per-user folders of its own, so no setting of the user's or of another child is read.
        QTemporaryDir home;
        for (const char* sub : {"data", "config", "cache", "runtime"})
            QDir(home.path()).mkpath(QLatin1String(sub));
        QFile::setPermissions(home.path() + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray root = home.path().toUtf8();
        qputenv("XDG_DATA_HOME", root + "/data");
        qputenv("XDG_CONFIG_HOME", root + "/config");
        qputenv("XDG_CACHE_HOME", root + "/cache");
        qputenv("XDG_RUNTIME_DIR", root + "/runtime");
        QApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("cuewright"));
        return RunChild(child, passes, keep, lines, row);
    }

    if (folders.isEmpty()) {
        std::fprintf(stderr, "usage: realfilesweep [--passes text,time,delete,insert,translation] [--known FILE] "
                             "[--jobs N] [--timeout S] [--keep DIR] [--lines N] [--row first|middle|last] FOLDER...\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    for (const QString& folder : folders)
        if (!QDir(folder).exists()) {
            std::fprintf(stderr, "no folder %s\n", qPrintable(folder));
            return 2;
        }

    // Known differences: pass, file relative to the folder, reason.
    QMap<QString, QString> knownReasons;
    if (!known.isEmpty()) {
        QFile f(known);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(known));
            return 2;
        }
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const QStringList parts = line.split(u'\t');
            if (parts.size() < 3 || !AllPasses.contains(parts[0])) {
                std::fprintf(stderr, "%s: not pass<TAB>file<TAB>reason: %s\n", qPrintable(known), qPrintable(line));
                return 2;
            }
            knownReasons.insert(parts[0] + u'\t' + parts[1], parts.mid(2).join(u' '));
        }
    }

    // Every file but the folders' own notes, lists and expected results, named relative to its folder
    // (beginning with the folder's name when there are several).
    QStringList relatives;
    std::vector<std::unique_ptr<TFileRun>> queue;
    static const QStringList notes = {"md", "tsv", "json", "road", "expected", "new"};
    for (const QString& folder : folders) {
        const QDir root(QFileInfo(folder).absoluteFilePath());
        QStringList files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = QFileInfo(it.next()).absoluteFilePath();
            if (!notes.contains(QFileInfo(f).suffix().toLower()))
                files << f;
        }
        std::sort(files.begin(), files.end());
        for (const QString& f : files) {
            auto run = std::make_unique<TFileRun>();
            run->Path = QFileInfo(f).absoluteFilePath();
            run->Relative = (folders.size() > 1 ? root.dirName() + u'/' : QString()) + root.relativeFilePath(f);
            run->Pending = passes;
            relatives << run->Relative;
            queue.push_back(std::move(run));
        }
    }
    QList<TOutcome> outcomes;
    std::vector<TFileRun*> running;
    size_t next = 0;
    const QString self = QCoreApplication::applicationFilePath();
    auto start = [&](TFileRun* run) {
        run->Process = std::make_unique<QProcess>();
        run->Out.clear();
        run->Err.clear();
        run->Current.clear();
        QStringList childArgs = {QStringLiteral("--child"), run->Path, QStringLiteral("--passes"), run->Pending.join(u','),
                                 QStringLiteral("--lines"), QString::number(lines), QStringLiteral("--row"), row};
        if (!keep.isEmpty())
            childArgs << QStringLiteral("--keep") << keep;
        run->Process->setStandardInputFile(QProcess::nullDevice());
        run->Process->start(self, childArgs);
        run->Clock.start();
    };
    // Reads the child's finished lines: a pass started, a pass's result.
    auto take = [&](TFileRun* run) {
        run->Out += run->Process->readAllStandardOutput();
        run->Err += run->Process->readAllStandardError();
        if (run->Err.size() > 8000)
            run->Err = run->Err.right(4000);
        qsizetype end;
        while ((end = run->Out.indexOf('\n')) >= 0) {
            const QByteArray line = run->Out.left(end);
            run->Out.remove(0, end + 1);
            if (line.startsWith("@@start ")) {
                run->Current = QString::fromUtf8(line.mid(8));
                run->Clock.restart();
            } else if (line.startsWith("@@result ")) {
                const QJsonObject o = QJsonDocument::fromJson(line.mid(9)).object();
                TOutcome r{run->Relative, o["pass"].toString(), o["status"].toString(), o["format"].toString(), o["detail"].toString()};
                if (!r.Format.isEmpty())
                    run->Format = r.Format;
                outcomes << r;
                run->Pending.removeAll(r.Pass);
                run->Current.clear();
            }
        }
    };
    while (next < queue.size() || !running.empty()) {
        while (running.size() < size_t(jobs) && next < queue.size()) {
            TFileRun* run = queue[next++].get();
            start(run);
            running.push_back(run);
        }
        QThread::msleep(20);
        QCoreApplication::processEvents();
        for (size_t k = 0; k < running.size();) {
            TFileRun* run = running[k];
            run->Process->waitForReadyRead(0);
            take(run);
            const bool ended = run->Process->state() == QProcess::NotRunning;
            const bool hung = !ended && run->Clock.elapsed() > qint64(timeout) * 1000;
            if (!ended && !hung) {
                ++k;
                continue;
            }
            if (hung) {
                run->Process->kill();
                run->Process->waitForFinished(10000);
            } else {
                run->Process->waitForFinished(1000);
            }
            take(run);
            if (!run->Pending.isEmpty()) {
                // The pass under way crashed or hung; the passes after it run in a new child.
                const QString pass = run->Current.isEmpty() ? run->Pending.first() : run->Current;
                const QString how = hung ? QStringLiteral("hung: no end within %1 s").arg(timeout)
                                         : QStringLiteral("crashed (exit %1)").arg(run->Process->exitCode());
                QStringList said = QString::fromLocal8Bit(run->Err).split(u'\n', Qt::SkipEmptyParts);
                said.removeIf([](const QString& l) { return l.contains(QLatin1String("propagateSizeHints")); });
                const QString tail = said.mid(std::max<qsizetype>(0, said.size() - 3)).join(QStringLiteral("\n  "));
                outcomes << TOutcome{run->Relative, pass, hung ? QStringLiteral("hung") : QStringLiteral("crashed"),
                                     run->Format, how + (tail.isEmpty() ? QString() : QStringLiteral("\n  ") + tail) + u'\n'};
                run->Pending.removeAll(pass);
            }
            if (!run->Pending.isEmpty()) {
                start(run);
                ++k;
            } else {
                run->Process.reset();
                running.erase(running.begin() + qsizetype(k));
            }
        }
    }

    // Files that open in no pass have no format: they are counted under the name "did not open".
    QMap<QString, QString> formatOf;
    for (const TOutcome& o : outcomes)
        if (!o.Format.isEmpty())
            formatOf[o.Relative] = o.Format;
    struct TCount {
        int Identical = 0, All = 0;
    };
    QMap<QString, QMap<QString, TCount>> counts; // format, pass
    QList<TOutcome> differing;
    for (const TOutcome& o : outcomes) {
        if (o.Status == QLatin1String("skipped"))
            continue;
        const QString format = formatOf.value(o.Relative, QStringLiteral("(did not open)"));
        TCount& c = counts[format][o.Pass];
        ++c.All;
        if (o.Status == QLatin1String("identical"))
            ++c.Identical;
        else
            differing << o;
    }
    QStringList shownFolders;
    for (const QString& folder : folders)
        shownFolders << QDir(folder).absolutePath();
    std::printf("Real-file sweep of %s: %lld files\n\n", qPrintable(shownFolders.join(QStringLiteral(", "))), (long long)relatives.size());
    for (auto f = counts.cbegin(); f != counts.cend(); ++f)
        for (const QString& pass : passes)
            if (f.value().contains(pass)) {
                const TCount& c = f.value()[pass];
                std::printf("%-34s %-12s identical except the edit: %d of %d\n", qPrintable(f.key()), qPrintable(pass), c.Identical, c.All);
            }
    std::sort(differing.begin(), differing.end(), [&](const TOutcome& a, const TOutcome& b) {
        return std::make_tuple(formatOf.value(a.Relative), a.Relative, AllPasses.indexOf(a.Pass)) <
               std::make_tuple(formatOf.value(b.Relative), b.Relative, AllPasses.indexOf(b.Pass));
    });
    int fresh = 0;
    QSet<QString> seen;
    if (!differing.isEmpty())
        std::printf("\nDiffering files:\n");
    for (const TOutcome& o : differing) {
        const QString key = o.Pass + u'\t' + o.Relative;
        seen.insert(key);
        const bool isKnown = knownReasons.contains(key);
        if (!isKnown)
            ++fresh;
        std::printf("\n[%s] %s (%s, %s)%s\n%s", qPrintable(o.Pass), qPrintable(o.Relative), qPrintable(formatOf.value(o.Relative, QStringLiteral("?"))),
                    qPrintable(o.Status), isKnown ? qPrintable(QStringLiteral(" known: ") + knownReasons[key]) : (known.isEmpty() ? "" : " NEW"),
                    qPrintable(o.Detail.endsWith(u'\n') || o.Detail.isEmpty() ? o.Detail : o.Detail + u'\n'));
    }
    for (auto k = knownReasons.cbegin(); k != knownReasons.cend(); ++k)
        if (!seen.contains(k.key()) && passes.contains(k.key().section(u'\t', 0, 0)) && relatives.contains(k.key().section(u'\t', 1)))
            std::printf("\nnow identical except the edit, to take off the known list: %s\n", qPrintable(QString(k.key()).replace(u'\t', u' ')));
    if (!known.isEmpty())
        std::printf("\n%d new difference%s\n", fresh, fresh == 1 ? "" : "s");
    return fresh && !known.isEmpty() ? 1 : 0;
}
