#pragma once
// Audio extraction: the configured program (ffmpeg by default) run on a video to write the WAVE file
// the waveform is built from. The program is started with an argument list, never through a shell.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

// The template split at its blanks into arguments; the first "%s" becomes the video, the second the
// output, each replaced literally inside its own argument (so a name with blanks, quotes or "%1" stays
// whole and unchanged). Nothing, with the reason, for a template with fewer than two "%s".
std::optional<QStringList> BuildExtractArguments(const QString& params, const QString& videoFileName,
                                                 const QString& outputFileName, QString* error = nullptr);

enum class TExtractOutcome { Done, Failed, Cancelled };

struct TExtractResult
{
    TExtractOutcome Outcome = TExtractOutcome::Failed;
    QString Error; // why it failed, for the status bar
};

// Runs the program writing to a temporary name beside the output and renames it to the output only
// after exit code 0 and a WAVE file that opens; anything else removes the partial file. Standard input
// is closed. progress receives 0 … 100 (from ffmpeg's "time=" reports against durationMs, when known)
// and returns false to cancel, which kills the program. timeoutMs < 0 waits without limit.
TExtractResult RunAudioExtraction(const QString& program, const QString& params, const QString& videoFileName,
                                  const QString& outputFileName, int64_t durationMs,
                                  const std::function<bool(int percent)>& progress, int timeoutMs = -1);
