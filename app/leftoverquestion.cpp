#include "app/leftoverquestion.h"

#include "app/failurereason.h"
#include "app/messages.h"
#include "core/leftoversave.h"
#include "util/log.h"

#include <QFileInfo>

#include <cerrno>

void OfferLeftoverSave(QWidget* parent, const QString& fileName)
{
    const std::optional<TLeftoverSave> leftover = FindLeftoverSave(fileName);
    if (!leftover)
        return;
    Debug(QStringLiteral("Leftover save: ") + leftover->Leftover);
    enum { OpenNewer, Keep, Delete };
    const QString text = MessageText("LeftoverSave")
                             .arg(leftover->FileName, leftover->Saved.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                  QFileInfo(leftover->Leftover).fileName(), QStringLiteral("\n"));
    switch (AskChoice(parent, text,
                      {MessageText("LeftoverOpen"), MessageText("LeftoverKeep"), MessageText("LeftoverDelete")}, Keep)) {
    case OpenNewer:
        if (FinishLeftoverSave(*leftover))
            Debug(QStringLiteral("Leftover save opened: ") + leftover->FileName);
        else
            ShowWarning(parent, MessageText("UnableToSave").arg(leftover->FileName),
                        SaveFailureReason(leftover->FileName, errno));
        break;
    case Delete:
        if (RemoveLeftoverSave(*leftover))
            Debug(QStringLiteral("Leftover save deleted: ") + leftover->Leftover);
        else
            ShowWarning(parent, MessageText("UnableToDelete").arg(leftover->Leftover),
                        SaveFailureReason(leftover->Leftover, errno));
        break;
    default:
        break;
    }
}
