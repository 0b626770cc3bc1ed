#include "app/shortcuts.h"

#include "app/actions.h"
#include "util/log.h"
#include "util/textfile.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <optional>
#include <utility>
#include <vector>

namespace {

// Eighty-odd lines of "KEYWORD,shortcut" with comments: anything far larger is not a shortcut file.
constexpr qint64 MaxShortcutFileBytes = 1024 * 1024;

QStringList ReadLines(const QByteArray& data)
{
    QString text;
    if (auto enc = QStringConverter::encodingForData(data))
        text = QStringDecoder(*enc)(data);
    else
        text = QString::fromUtf8(data);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

using TAssignment = std::pair<QAction*, QKeySequence>;

// The action a line names and the shortcut it gives it; the shortcut is empty when its text names no
// usable key. Nothing for a line without a comma or a known keyword.
std::optional<TAssignment> AssignmentOf(const QString& line, const QHash<QString, QAction*>& actions)
{
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    if (comma <= 0)
        return std::nullopt;
    const QString keyword = line.left(comma).toUpper();
    for (const TActionDef& d : MainActionTable()) {
        if (keyword != QLatin1String(d.Keyword))
            continue;
        QAction* a = actions.value(QLatin1String(d.Name));
        if (!a)
            return std::nullopt;
        return TAssignment{a, ShortCutFromText(line.mid(comma + 1))};
    }
    return std::nullopt;
}

// A broken shortcut file goes aside, as a broken settings file does; the built-in shortcuts stay.
void SetAside(const QString& fileName, const QString& why)
{
    const QString bad = fileName + QLatin1String(".bad");
    QFile::remove(bad);
    const bool moved = QFile::rename(fileName, bad);
    Debug(QStringLiteral("Shortcut file %1 not used (%2); %3; the built-in shortcuts stay")
              .arg(fileName, why, moved ? QStringLiteral("moved to ") + bad : QStringLiteral("could not move it aside")));
}

}  // namespace

QKeySequence ShortCutFromText(const QString& text)
{
    QString t = text.toUpper();
    t.replace(QLatin1String("CMD+"), QLatin1String("CTRL+"));
    const QKeySequence seq = QKeySequence::fromString(t, QKeySequence::PortableText);
    if (seq.isEmpty())
        return {};
    for (int i = 0; i < seq.count(); ++i)
        if (seq[i].key() == Qt::Key_unknown || seq[i].key() == 0)
            return {};
    return seq;
}

bool ParseShortCuts(const QString& line, const QHash<QString, QAction*>& actions)
{
    const std::optional<TAssignment> assignment = AssignmentOf(line, actions);
    if (!assignment)
        return false;
    assignment->first->setShortcut(assignment->second);
    return !assignment->second.isEmpty();
}

bool ReadShortCutsFromFile(const QString& fileName, const QHash<QString, QAction*>& actions)
{
    Debug(QStringLiteral("Read shortcuts"));
    QString why;
    const std::optional<QByteArray> data = ReadSmallFile(fileName, MaxShortcutFileBytes, &why);
    if (!data) {
        if (why.isEmpty())
            return false;
        // Too large to be one: aside. A pipe, a device or an unreadable file is only left alone.
        const QFileInfo info(fileName);
        if (info.isFile() && info.size() > MaxShortcutFileBytes)
            SetAside(fileName, why);
        else
            Debug(QStringLiteral("Shortcut file %1 not read: %2; the built-in shortcuts stay").arg(fileName, why));
        return false;
    }
    // Every line is looked at before any shortcut changes: a file without one usable line (binary,
    // garbled) must not take every shortcut away.
    std::vector<TAssignment> assignments;
    int skipped = 0;
    int usable = 0;
    for (const QString& line : ReadLines(*data)) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('/')))
            continue;
        const std::optional<TAssignment> assignment = AssignmentOf(line, actions);
        if (assignment)
            assignments.push_back(*assignment);
        if (assignment && !assignment->second.isEmpty())
            ++usable;
        else
            ++skipped;
    }
    // An empty or comment-only file counts as broken too: it would take Ctrl+S and Alt+F4 away unseen.
    if (usable == 0) {
        SetAside(fileName, skipped > 0 ? QStringLiteral("none of its %1 lines names a command and a usable key").arg(skipped)
                                       : QStringLiteral("it holds no line naming a command and a key"));
        return false;
    }
    for (QAction* a : actions)
        a->setShortcut(QKeySequence());
    for (const auto& [action, shortcut] : assignments)
        action->setShortcut(shortcut);
    if (skipped > 0)
        Debug(QStringLiteral("Shortcut file %1: %2 lines skipped (no known command, or no usable key)").arg(fileName).arg(skipped));
    return true;
}
