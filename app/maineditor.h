#pragma once
// The main window's editing side: the editor panel in the editor area, the save roads behind the save
// actions, the undo and redo actions and the automatic-backup timer, made once for the window and
// freed with it.
#include "core/assscript.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

class QComboBox;
class TQVSubtitles;
struct TSubtitleItem;

class TAutoBackup;
class TEditorPanel;
class TSaveRoads;
class TfrmMain;

class TMainEditor : public QObject
{
    Q_OBJECT
public:
    // Builds the parts on the window's form and connects the actions they serve.
    explicit TMainEditor(TfrmMain* form);
    ~TMainEditor() override;

    TEditorPanel* Panel() const { return FPanel; }
    TSaveRoads* Roads() const { return FRoads.get(); }
    TAutoBackup* Backup() const { return FBackup; }

    // The script the document's rows came from (empty for any other file): rows without a style or
    // actor take their event's, and the style and actor boxes offer the script's names beside the
    // program's own until the next document.
    void SetScript(const TAssScript& script, TQVSubtitles* rows);

private:
    std::optional<QPoint> ImpliedPosition(const TSubtitleItem& item) const;
    void Offer(QComboBox* box, const QStringList& names, QStringList& offered);

    TfrmMain* FForm = nullptr;
    TAssScript FScript;
    QStringList FOfferedStyles, FOfferedActors;
    TEditorPanel* FPanel = nullptr;
    std::unique_ptr<TSaveRoads> FRoads;
    TAutoBackup* FBackup = nullptr;
};
