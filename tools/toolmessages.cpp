#include "tools/toolmessages.h"

#include <QMessageBox>

namespace {

TToolMessageHook& Hook()
{
    static TToolMessageHook hook;
    return hook;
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

void ToolMessage(QWidget* parent, const QString& text)
{
    if (Hook()) {
        Hook()(TToolMessageKind::Information, text);
        return;
    }
    QMessageBox::information(parent, ToolMessageTitle(), text);
}

bool ToolAskYesNo(QWidget* parent, const QString& text)
{
    if (Hook())
        return Hook()(TToolMessageKind::YesNo, text);
    return QMessageBox::question(parent, ToolMessageTitle(), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}
