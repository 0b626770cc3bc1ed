#pragma once
// The automatic backup: every Options.AutoBackup minutes a copy of the document's text (and of its
// translation, when it has one) goes into the AutoBackup folder, in the format shown in the format box,
// without touching the document's files; a document unchanged since its last backup is not written again.
#include "app/saveroads.h"
#include "core/subtitles.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

class TAutoBackup : public QObject
{
    Q_OBJECT
public:
    struct TParts {
        std::function<int()> RowCount;
        std::function<int32_t()> FormatIndex; // the format box's format
        // column: 0 the text, 1 the translation.
        std::function<TSaveResult(const QString& fileName, int32_t formatIndex, int column)> Save;
        std::function<void(const QString& text)> Status; // left status panel
        std::function<bool()> HasTranslation; // unset: never
    };

    TAutoBackup(TParts parts, QObject* parent = nullptr);

    QTimer* tmrAutoBackup() { return &FTimer; }
    // Off when Options.AutoBackup is 0; otherwise that many minutes, counted afresh.
    void EnableDisableAutoBackup();
    // One backup at the given moment; true when the file was written.
    bool tmrAutoBackupTimer(const QDateTime& now = QDateTime::currentDateTime());

private:
    TParts FParts;
    std::optional<TQVSubtitles> FLastBackup; // the rows as the last backup wrote them
    QTimer FTimer;
};
