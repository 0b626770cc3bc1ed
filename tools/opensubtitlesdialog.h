#pragma once
// The subtitle database dialog: search and download a subtitle into the editor (Import), or upload
// the open document (Export). It logs in once the window shows and logs out when it closes.
#include "services/opensubtitlesapi.h"

#include <QDialog>
#include <functional>
#include <optional>

namespace Ui {
class frmOpenSubtitles;
}

class TfrmOpenSubtitles : public QDialog
{
    Q_OBJECT
public:
    enum class TDirection { Import, Export };
    TfrmOpenSubtitles(TDirection direction, QWidget* parent = nullptr);
    ~TfrmOpenSubtitles() override;

    Ui::frmOpenSubtitles* Form() const { return ui; }
    TQVOpenSubtitlesAPI& Client() { return FClient; }
    const std::optional<TQVOSSearchList>& SearchResult() const { return FResult; }

    // The main window's open-from-text road; false when the text could not be opened.
    std::function<bool(const QString& text)> OpenText;
    // Hooks for the boxes the dialog shows, so tests can answer them.
    std::function<void(const QString&)> ShowMessage;
    std::function<bool(const QString& question)> Confirm;
    std::function<QString()> ChooseMovie;

    void LogIn();
    void btnFindClick();
    void btnApplyClick();
    void btnExIMDBClick();
    void btnExMovieClick();
    bool Busy() const { return FBusy; }
    // Close: during a call it stops the call, and the dialog closes once the call has returned.
    void reject() override;
    void done(int result) override;

    // The IMDb id in the box's text: the part before its first ":", or all of it.
    static QString IMDbId(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Runs one call with the window kept painting and only Close live.
    void Wait(const QString& status, const std::function<void()>& call);
    // Wait, then closes the dialog when Close was pressed meanwhile; false then.
    bool RunCall(const QString& status, const std::function<void()>& call);
    void SetStatus(const QString& text);
    void Import();
    void Export();

    Ui::frmOpenSubtitles* ui;
    TQVOpenSubtitlesAPI FClient;
    std::optional<TQVOSSearchList> FResult;
    bool FLoginStarted = false;
    bool FLoggedIn = false;
    bool FBusy = false;
    bool FCloseRequested = false;
};
