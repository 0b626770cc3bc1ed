#include "app/autobackup.h"

#include "core/document.h"
#include "core/settings.h"
#include "util/folders.h"

TAutoBackup::TAutoBackup(TParts parts, QObject* parent) : QObject(parent), FParts(std::move(parts))
{
    FTimer.setObjectName(QStringLiteral("tmrAutoBackup"));
    connect(&FTimer, &QTimer::timeout, this, [this] { tmrAutoBackupTimer(); });
}

void TAutoBackup::EnableDisableAutoBackup()
{
    if (Options.AutoBackup == 0) {
        FTimer.stop();
        return;
    }
    FTimer.start(int(Options.AutoBackup) * 60000);
}

bool TAutoBackup::tmrAutoBackupTimer(const QDateTime& now)
{
    // A save or a batch join holding the engine keeps its document there: no second one meanwhile.
    if (!FParts.RowCount || FParts.RowCount() == 0 || Options.CCORBusy || !FParts.Save)
        return false;
    const QString time = now.toString(QStringLiteral("HH:mm:ss"));
    const TSaveResult result =
        FParts.Save(AutoBackupFileName(SubtitleInfo.Original.FileName, now), FParts.FormatIndex ? FParts.FormatIndex() : 0);
    if (!result.Written)
        return false;
    if (FParts.Status)
        FParts.Status(QStringLiteral("Autobackup: ") + time);
    return true;
}
