#pragma once
// The message boxes of the main window. Tests install a hook that answers instead of a modal box.
#include <QString>
#include <QStringList>
#include <functional>
#include <span>

class QLabel;
class QWidget;

enum class TMessageKind { Information, YesNoCancel, YesNo, Choice };
enum class TMessageAnswer { Ok, Yes, No, Cancel };

using TMessageHook = std::function<TMessageAnswer(TMessageKind kind, const QString& text)>;

// Replaces the modal boxes (an empty hook restores them).
void SetMessageHook(TMessageHook hook);

void ShowMessage(QWidget* parent, const QString& text);
// A failure: the text with a warning icon and, as the box's informative text, the reason the program
// found. The message hook sees the text alone; a warning hook, when set, sees both.
using TWarningHook = std::function<void(const QString& text, const QString& reason)>;
void SetWarningHook(TWarningHook hook);
void ShowWarning(QWidget* parent, const QString& text, const QString& reason);
TMessageAnswer AskYesNoCancel(QWidget* parent, const QString& text);
// A confirmation with Yes and No: true only for Yes.
bool AskYesNo(QWidget* parent, const QString& text);
// A question whose buttons say what each does: the index of the button pressed, `escape` when the box
// is closed. A message hook sees TMessageKind::Choice; its Yes, No and Cancel press the first, second
// and third button, any other answer closes the box.
int AskChoice(QWidget* parent, const QString& text, const QStringList& buttons, int escape);

// The texts of the main window's messages that the interface language replaces: key `Key` of section
// `Section` under "Language".
struct TMessageKey
{
    const char* Section;
    const char* Key;
    const char* English;
};
std::span<const TMessageKey> MessageKeys();
// The text of a key of MessageKeys in the current interface language.
QString MessageText(const char* key);
// Its English text.
QString MessageEnglish(const char* key);
// A control of the main window showing a message text: its tooltip (property "messageTip") or its
// label text (property "messageText") names the key, and the main window's language loader sets it.
void SetMessageTip(QWidget* control, const char* key);
void SetMessageLabel(QLabel* label, const char* key);
