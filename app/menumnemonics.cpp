#include "app/menumnemonics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// The mnemonic letter of a text ("&&" is a shown ampersand), or a null character.
QChar MnemonicOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

// Only the table's own actions and submenus: entries made at run time (recent files) keep their texts.
bool OwnEntry(const QAction* action)
{
    const QString name = action->menu() ? action->menu()->objectName() : action->objectName();
    return name.startsWith(QLatin1String("act")) || name.startsWith(QLatin1String("mnu"));
}

void AssignIn(const QList<QAction*>& actions)
{
    QString used;
    for (const QAction* a : actions)
        if (!a->isSeparator() && OwnEntry(a))
            if (const QChar c = MnemonicOf(a->text()); !c.isNull())
                used += c;
    for (QAction* a : actions) {
        if (a->isSeparator() || !OwnEntry(a) || a->text().isEmpty())
            continue;
        if (MnemonicOf(a->text()).isNull())
            a->setText(WithMnemonic(a->text(), used));
        if (a->menu())
            AssignIn(a->menu()->actions());
    }
}

} // namespace

QString WithMnemonic(const QString& text, QString& used)
{
    if (!MnemonicOf(text).isNull())
        return text;
    // Word starts first, then a plain letter or digit inside a word, then any; a shown "&&" is skipped
    // whole. An accented letter inside a word ("Vídeo") is typed with a dead key on many keyboards,
    // which Alt does not combine with.
    enum { WordStarts, Plain, Any };
    for (const int pass : {WordStarts, Plain, Any}) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            if (!text[i].isLetterOrNumber())
                continue;
            if (pass == WordStarts && i > 0 && text[i - 1].isLetterOrNumber())
                continue;
            if (pass == Plain && text[i].unicode() >= 128)
                continue;
            const QChar c = text[i].toLower();
            if (used.contains(c))
                continue;
            used += c;
            return text.left(i) + QLatin1Char('&') + text.mid(i);
        }
    }
    return text;
}

void AssignMenuMnemonics(QMenuBar* bar)
{
    if (bar)
        AssignIn(bar->actions());
}
