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

void ParseShortCuts(const QString& line, const QHash<QString, QAction*>& actions)
{
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    if (comma < 0)
        return;
    const QString keyword = line.left(comma).toUpper();
    if (keyword.isEmpty())
        return;
    for (const TActionDef& d : MainActionTable()) {
        if (keyword != QLatin1String(d.Keyword))
            continue;
        if (QAction* a = actions.value(QLatin1String(d.Name)))
            a->setShortcut(ShortCutFromText(line.mid(comma + 1)));
        return;
    }
}

bool ReadShortCutsFromFile(const QString& fileName, const QHash<QString, QAction*>& actions)
{
    Debug(QStringLiteral("Read shortcuts"));
    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    for (QAction* a : actions)
        a->setShortcut(QKeySequence());
    for (const QString& line : ReadLines(file.readAll())) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('/')))
            continue;
        ParseShortCuts(line, actions);
    }
    return true;
}
