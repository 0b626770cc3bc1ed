#include "app/autobackup.h"

#include "core/document.h"
#include "core/settings.h"
#include "util/folders.h"

namespace {

bool SameRows(const TQVSubtitles& a, const TQVSubtitles& b)
{
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

}  // namespace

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
    if (!FParts.RowCount || FParts.RowCount() == 0 || Options.CCORBusy || !FParts.Save || !Subtitles)
        return false;
    // A backup of rows the last one already holds would only fill the folder.
    if (FLastBackup && SameRows(*FLastBackup, *Subtitles))
        return false;
    const QString time = now.toString(QStringLiteral("HH:mm:ss"));
    const int32_t format = FParts.FormatIndex ? FParts.FormatIndex() : 0;
    const TSaveResult result = FParts.Save(AutoBackupFileName(SubtitleInfo.Original.FileName, now), format, 0);
    if (!result.Written)
        return false;
    if (FParts.HasTranslation && FParts.HasTranslation()) {
        const QString& translation = SubtitleInfo.Translation.FileName;
        // Never the text's backup name: an untitled translation gets a name of its own.
        FParts.Save(AutoBackupFileName(translation.isEmpty() ? QStringLiteral("untitled-translation") : translation, now),
                    format, 1);
    }
    FLastBackup = *Subtitles;
    if (FParts.Status)
        FParts.Status(QStringLiteral("Autobackup: ") + time);
    return true;
}
