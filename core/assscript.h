#pragma once
// What an ASS or SSA script says of its rows beyond the engine's cues: the play resolution, the
// styles with their alignment and margins, and each Dialogue event's style and actor, in the order
// the engine reads the events as cues.

#include <QList>
#include <QPoint>
#include <QString>

struct TAssStyle {
    QString Name;
    int Alignment = 2; // numeric-keypad layout, 1 bottom left ... 9 top right
    int MarginL = 0, MarginR = 0, MarginV = 0;
};

struct TAssEvent {
    QString Style;
    QString Actor;
};

struct TAssScript {
    int PlayResX = 0; // as the script gives them; 0 when it gives none
    int PlayResY = 0;
    QList<TAssStyle> Styles;
    QList<TAssEvent> Events;
    bool IsEmpty() const { return Styles.isEmpty() && Events.isEmpty() && PlayResX == 0 && PlayResY == 0; }
    const TAssStyle* Style(const QString& name) const;
};

TAssScript ParseAssScript(const QString& text);
// The script of an ASS or SSA file; empty for a file that cannot be read.
TAssScript ReadAssScriptFile(const QString& fileName);

// The point a line without \pos is drawn at, as a renderer places it: the style's alignment (or the
// text's own \an or \a override) against the play resolution less the style's margins. A \pos given
// to the line at that point leaves it where it was.
QPoint ImpliedPosition(const TAssScript& script, const QString& styleName, const QString& text);
