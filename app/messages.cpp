#include "app/messages.h"

#include <QMessageBox>

namespace {

TMessageHook& Hook()
{
    static TMessageHook hook;
    return hook;
}

TWarningHook& WarningHook()
{
    static TWarningHook hook;
    return hook;
}

}  // namespace

void SetWarningHook(TWarningHook hook)
{
    WarningHook() = std::move(hook);
}

void ShowWarning(QWidget* parent, const QString& text, const QString& reason)
{
    if (WarningHook())
        WarningHook()(text, reason);
    if (Hook()) {
        Hook()(TMessageKind::Information, text);
        return;
    }
    if (WarningHook())
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Cuewright"), text, QMessageBox::Ok, parent);
    box.setInformativeText(reason);
    box.exec();
}

void SetMessageHook(TMessageHook hook)
{
    Hook() = std::move(hook);
}

void ShowMessage(QWidget* parent, const QString& text)
{
    if (Hook()) {
        Hook()(TMessageKind::Information, text);
        return;
    }
    QMessageBox::information(parent, QStringLiteral("Cuewright"), text);
}

TMessageAnswer AskYesNoCancel(QWidget* parent, const QString& text)
{
    if (Hook())
        return Hook()(TMessageKind::YesNoCancel, text);
    switch (QMessageBox::question(parent, QStringLiteral("Cuewright"), text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return TMessageAnswer::Yes;
    case QMessageBox::No:
        return TMessageAnswer::No;
    default:
        return TMessageAnswer::Cancel;
    }
}

bool AskYesNo(QWidget* parent, const QString& text)
{
    if (Hook())
        return Hook()(TMessageKind::YesNo, text) == TMessageAnswer::Yes;
    return QMessageBox::question(parent, QStringLiteral("Cuewright"), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}
