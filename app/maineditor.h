#pragma once
// The main window's editing side: the editor panel in the editor area, the save roads behind the save
// actions, the undo and redo actions and the automatic-backup timer, made once for the window and
// freed with it.
#include <QObject>
#include <memory>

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

private:
    TEditorPanel* FPanel = nullptr;
    std::unique_ptr<TSaveRoads> FRoads;
    TAutoBackup* FBackup = nullptr;
};
