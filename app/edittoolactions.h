#pragma once
// The main window's actions that open the editing tools: find and replace (and find next), timings,
// info and errors, and adjust subtitles. Each dialog exists once at most: created when its action
// runs, shown modally on the action's page and freed afterwards; the adjust window kept open by the
// synchronisation points is only brought to the front.
#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>

class TfrmMain;

class TEditToolActions : public QObject
{
    Q_OBJECT
public:
    // Connects the actions of the form; lives as long as the form.
    explicit TEditToolActions(TfrmMain* form);

    void actFindExecute(int page);
    void actFindNextExecute();
    void actTimingsExecute(int page);
    void actInfoAndErrorsExecute();
    void actAdjustSubtitlesExecute();
    // The adjust window shown without modality on its advanced page (created the first time), with a
    // point for the current row at the player's position (ms) added.
    void actSyncPointAddExecute(uint32_t playerPosition);

    // The player's position as a document time (nothing without media), for actSyncPointAdd: the
    // video playback's, unless a test puts its own.
    std::function<std::optional<uint32_t>()> PlayerPosition;

private:
    TfrmMain* FForm;
};
