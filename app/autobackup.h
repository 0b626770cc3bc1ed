#pragma once
// The automatic backup: every Options.AutoBackup minutes a copy of the document's text goes into the
// AutoBackup folder, in the format shown in the format box, without touching the document's files.
#include "app/saveroads.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>

class TAutoBackup : public QObject
{
    Q_OBJECT
public:
    struct TParts {
        std::function<int()> RowCount;
        std::function<int32_t()> FormatIndex; // the format box's format
        std::function<TSaveResult(const QString& fileName, int32_t formatIndex)> Save;
        std::function<void(const QString& text)> Status; // left status panel
    };

    TAutoBackup(TParts parts, QObject* parent = nullptr);

    QTimer* tmrAutoBackup() { return &FTimer; }
    // Off when Options.AutoBackup is 0; otherwise that many minutes, counted afresh.
    void EnableDisableAutoBackup();
    // One backup at the given moment; true when the file was written.
    bool tmrAutoBackupTimer(const QDateTime& now = QDateTime::currentDateTime());

private:
    TParts FParts;
    QTimer FTimer;
};
