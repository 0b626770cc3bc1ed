#pragma once
// The text of a custom export: a template's header, one body block per subtitle and its footer, with
// every tag replaced in a single pass, so text taken from the document is never searched for tags.
#include <QString>
#include <QStringList>

class TQVSubtitles;

struct TCustomExportSettings {
    QString TimeFormat;  // letters of TimeToString; empty writes milliseconds
    QString NewLineChar; // replaces the "|" line marks; "[enter]" in any case is the line end
    QString FPSText;     // the frame-rate box as typed, for the {FPS} tag
    float FPS = 25.0f;   // frame numbers and the frame field of times
    bool Frames = false; // body times as frame numbers
    bool EscapeHTML = false; // texts from the document as HTML text; the new-line text stays as it is
};

// Product texts of the header tags.
extern const char* const CustomExportVersionText;
extern const char* const CustomExportWebSite;

// The header or footer with its tags replaced; an empty document gives the first and last times as
// empty texts.
QString ReplaceHeaderTags(const QString& text, const TCustomExportSettings& settings, const TQVSubtitles& subtitles);
// One subtitle's block: the header tags and the body tags, number = index + 1.
QString ReplaceBodyTags(const QString& body, const TCustomExportSettings& settings, const TQVSubtitles& subtitles,
                        int index);
// The output: the header (when not empty), one block per subtitle (an empty body gives an empty
// line), the footer (when not empty), each followed by a line feed. Line ends inside the template
// become that same line feed, so the file has one kind of line end. bodyRows >= 0 writes the blocks
// of that many subtitles only (a preview); the header and footer still describe the whole document.
QString CustomExportText(const QString& header, const QString& body, const QString& footer,
                         const TCustomExportSettings& settings, const TQVSubtitles& subtitles, int bodyRows = -1);
