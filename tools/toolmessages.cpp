#include "tools/toolmessages.h"

#include <QApplication>
#include <QMessageBox>

namespace {

TToolMessageHook& Hook()
{
    static TToolMessageHook hook;
    return hook;
}

} // namespace

void SetToolMessageHook(TToolMessageHook hook)
{
    Hook() = std::move(hook);
}

void ToolMessage(QWidget* parent, const QString& text)
{
    if (Hook()) {
        Hook()(TToolMessageKind::Information, text);
        return;
    }
    QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
}

bool ToolAskYesNo(QWidget* parent, const QString& text)
{
    if (Hook())
        return Hook()(TToolMessageKind::YesNo, text);
    return QMessageBox::question(parent, QApplication::applicationDisplayName(), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}
