/*
 * Shows the tool dialogs' information and yes/no messages. Each goes to an installed hook when
 * there is one, and otherwise to a modal QMessageBox with the program's title. Two function-local
 * statics hold the hook and the text source; the setters replace them, and an empty function
 * restores the default behaviour. ToolMessageBox relabels the standard buttons with the source's
 * captions.
 */
#include "tools/toolmessages.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace {

TToolMessageHook& Hook()
{
    // Constructed on first call and empty until SetToolMessageHook stores a function.
    static TToolMessageHook hook;
    return hook;
}

std::function<QString(const char*)>& TextSource()
{
    static std::function<QString(const char*)> source;
    return source;
}

} // namespace

QString ToolMessageTitle()
{
    return QStringLiteral("Cuewright");
}

void SetToolMessageHook(TToolMessageHook hook)
{
    Hook() = std::move(hook);
}

void SetToolTexts(std::function<QString(const char* key)> source)
{
    TextSource() = std::move(source);
}

QString ToolText(const char* key)
{
    // An empty std::function tests false, so without a source every key gives an empty string
    // instead of throwing bad_function_call.
    return TextSource() ? TextSource()(key) : QString();
}

QMessageBox::StandardButton ToolMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, ToolMessageTitle(), text, buttons, parent);
    box.setDefaultButton(defaultButton);
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {{QMessageBox::Ok, "OK"},
        {QMessageBox::Yes, "Yes"}, {QMessageBox::No, "No"}, {QMessageBox::Retry, "Retry"}, {QMessageBox::Cancel, "Cancel"}};
    // The five captions start with different letters in each language: each takes its first.
    if (TextSource())
        for (const auto& [button, key] : captions)
            if (QAbstractButton* b = box.button(button)) {
                const QString caption = TextSource()(key);
                // A caption such as "Oui" becomes "&Oui", making its first letter the shortcut; a
                // caption that already places its own '&' is kept as given.
                b->setText(caption.contains(QLatin1Char('&')) ? caption : QLatin1Char('&') + caption);
            }
    box.exec();
    // standardButton gives NoButton when no standard button was clicked, and ToolAskYesNo counts
    // that as No.
    return box.standardButton(box.clickedButton());
}

void ToolMessage(QWidget* parent, const QString& text)
{
    // With a hook installed no box appears, and the hook's return value is ignored for an
    // information message.
    if (Hook()) {
        Hook()(TToolMessageKind::Information, text);
        return;
    }
    ToolMessageBox(parent, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool ToolAskYesNo(QWidget* parent, const QString& text)
{
    if (Hook())
        return Hook()(TToolMessageKind::YesNo, text);
    // Yes is the default button, so Enter answers Yes; any result but Yes, including closing the
    // box, returns false.
    return ToolMessageBox(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}
