#include "app/shortcuts.h"

#include "app/actions.h"
#include "util/log.h"

#include <QAction>
#include <QFile>
#include <QStringDecoder>

namespace {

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
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    if (comma < 0)
        return false;
    const QString keyword = line.left(comma).toUpper();
    if (keyword.isEmpty())
        return false;
    for (const TActionDef& d : MainActionTable()) {
        if (keyword != QLatin1String(d.Keyword))
            continue;
        QAction* a = actions.value(QLatin1String(d.Name));
        if (!a)
            return false;
        const QKeySequence shortcut = ShortCutFromText(line.mid(comma + 1));
        a->setShortcut(shortcut);
        return !shortcut.isEmpty();
    }
    return false;
}

bool ReadShortCutsFromFile(const QString& fileName, const QHash<QString, QAction*>& actions)
{
    Debug(QStringLiteral("Read shortcuts"));
    QFile file(fileName);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        Debug(QStringLiteral("Shortcut file %1 not read: %2").arg(fileName, file.errorString()));
        return false;
    }
    for (QAction* a : actions)
        a->setShortcut(QKeySequence());
    int number = 0;
    for (const QString& line : ReadLines(file.readAll())) {
        ++number;
        if (line.isEmpty() || line.startsWith(QLatin1Char('/')))
            continue;
        if (!ParseShortCuts(line, actions))
            Debug(QStringLiteral("Shortcut file line %1 ignored: %2").arg(number).arg(line.left(80)));
    }
    return true;
}
