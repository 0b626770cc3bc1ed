#include "core/checkengine.h"

#include "core/hearingimpaired.h"
#include "core/linebreak.h"
#include "core/ocrscript.h"
#include "core/settings.h"
#include "core/tagfuncs.h"
#include "core/timingfuncs.h"

#include <algorithm>
#include <optional>

namespace {

const QString kLineBreak = QStringLiteral("|");

uint32_t ClampTime(uint64_t time)
{
    return uint32_t(std::min<uint64_t>(time, UINT32_MAX));
}

class TCheckRun {
public:
    TCheckRun(const TQVSubtitles& subtitles, TSubtitleErrorTypeSet errors, const TOptions& options,
              const TQVOCRScript& ocr, QList<TSubtitleInfoItem>& findings)
        : FSubtitles(subtitles), FErrors(errors), FOptions(options), FOCR(ocr), FFindings(findings)
    {
    }

    void Run()
    {
        for (int i = 0; i < FSubtitles.Count(); ++i)
            CheckItem(i);
    }

private:
    // The subtitle as the run sees it: the document's, or the second row after the first row's
    // overlap fix proposed moving it.
    const TSubtitleItem& At(int index) const
    {
        return index == 1 && FMovedSecond ? *FMovedSecond : FSubtitles[index];
    }

    TSubtitleInfoItem Finding(int index) const
    {
        const TSubtitleItem& s = At(index);
        TSubtitleInfoItem f;
        f.Index = index;
        f.InitialTime = s.InitialTime;
        f.FinalTime = s.FinalTime;
        f.Text = s.Text;
        return f;
    }

    void Add(TSubtitleInfoItem f, TSubtitleErrorType kind)
    {
        f.ErrorsFixed = TSubtitleErrorTypeSet{kind};
        FFindings.append(std::move(f));
    }

    bool On(TSubtitleErrorType kind) const { return FErrors.Contains(kind); }

    // Proposes a changed text when the fix changes it.
    void TextFix(int index, TSubtitleErrorType kind, const QString& fixed)
    {
        TSubtitleInfoItem f = Finding(index);
        if (fixed == f.Text)
            return;
        f.Text = fixed;
        Add(std::move(f), kind);
    }

    void CheckItem(int i)
    {
        const TSubtitleItem& s = At(i);
        const QString& text = s.Text;
        const uint32_t duration = s.FinalTime - s.InitialTime; // unsigned: a reversed item counts as long

        // The document's own rows: a move the first row's overlap fix proposed makes no repeat vanish.
        if (On(etRepeatedSubtitle) && i > 0) {
            const TSubtitleItem& row = FSubtitles[i];
            const TSubtitleItem& previous = FSubtitles[i - 1];
            if (row.InitialTime == previous.InitialTime && row.FinalTime == previous.FinalTime && row.Text == previous.Text)
                Add(Finding(i), etRepeatedSubtitle);
        }
        if (On(etUnnecessarySpaces))
            TextFix(i, etUnnecessarySpaces, RemoveUnnecessarySpaces(text, kLineBreak));
        if (On(etUnnecessaryDots))
            TextFix(i, etUnnecessaryDots, RemoveUnnecessaryDots(text));
        if (On(etEmpty) && text.isEmpty())
            Add(Finding(i), etEmpty);
        if (On(etFixTags)) {
            // The angle-bracket fix goes on top of the brace fix, so its finding holds both. Every
            // form a repair touches starts with the open character: without one there is nothing to do.
            QString current = text;
            if (current.contains(QLatin1Char('{'))) {
                const QString braces = FixTags(current, QStringLiteral("{"), QStringLiteral("}"));
                if (braces != current) {
                    TextFix(i, etFixTags, braces);
                    current = braces;
                }
            }
            if (current.contains(QLatin1Char('<'))) {
                const QString angles = FixTags(current, QStringLiteral("<"), QStringLiteral(">"));
                if (angles != current)
                    TextFix(i, etFixTags, angles);
            }
        }
        if (On(etProhibitedChars) && HasProhibitedChars(text, FOptions.ProhibitedChars))
            Add(Finding(i), etProhibitedChars);
        if (On(etBreakLongLines) && uint32_t(text.size()) > FOptions.MaxLineLength && !text.contains(kLineBreak)) {
            const int maximum = int(std::min<uint32_t>(FOptions.MaxLineLength, INT32_MAX));
            TextFix(i, etBreakLongLines, AutoBreakSubtitle(text, maximum, kLineBreak, false));
        }
        if (On(etHearingImpaired) && IsHearingImpaired(text))
            TextFix(i, etHearingImpaired, FixHearingImpaired(text, kLineBreak));
        if (On(etRepeatedChars) && HasRepeatedChar(text, FOptions.RepeatableChars))
            TextFix(i, etRepeatedChars, FixRepeatedChar(text, FOptions.RepeatableChars));
        if (On(etOCR))
            TextFix(i, etOCR, FOCR.Fix(text));
        if (On(etTimeTooShort) && duration < FOptions.MinDuration) {
            TSubtitleInfoItem f = Finding(i);
            f.FinalTime = ClampTime(uint64_t(f.InitialTime) + FOptions.MinDuration);
            Add(std::move(f), etTimeTooShort);
        }
        if (On(etTimeTooLong) && duration > FOptions.MaxDuration) {
            TSubtitleInfoItem f = Finding(i);
            f.FinalTime = ClampTime(uint64_t(f.InitialTime) + FOptions.MaxDuration);
            Add(std::move(f), etTimeTooLong);
        }
        if (On(etBadValues) && s.InitialTime > s.FinalTime) {
            TSubtitleInfoItem f = Finding(i);
            std::swap(f.InitialTime, f.FinalTime);
            Add(std::move(f), etBadValues);
        }
        if (On(etOverlapping))
            CheckOverlap(i);
    }

    void CheckOverlap(int i)
    {
        if (i > 0) {
            const uint32_t previousEnd = At(i - 1).FinalTime;
            TSubtitleInfoItem f = Finding(i);
            if (f.InitialTime <= previousEnd) {
                MoveInitialTime(f.InitialTime, f.FinalTime, ClampTime(uint64_t(previousEnd) + FOptions.SubtitlePause));
                Add(std::move(f), etOverlapping);
            }
            return;
        }
        if (FSubtitles.Count() < 2)
            return;
        const uint32_t nextStart = At(1).InitialTime;
        TSubtitleInfoItem f = Finding(0);
        // A first row that starts with or after the second one cannot be mended by ending it earlier
        // (it would end before it starts): the second row's own check moves that one instead.
        if (f.FinalTime < nextStart || f.InitialTime >= nextStart)
            return;
        if (int64_t(f.InitialTime) + std::max<uint32_t>(FOptions.MinDuration, 1) <= int64_t(nextStart) - 1) {
            f.FinalTime = nextStart - 1;
            Add(std::move(f), etOverlapping);
            return;
        }
        // Ending at the next start still touches it: propose moving the second row 1 ms later as
        // a fix of its own, and let the rest of the run see it moved.
        f.FinalTime = nextStart;
        Add(std::move(f), etOverlapping);
        TSubtitleItem moved = At(1);
        MoveInitialTime(moved.InitialTime, moved.FinalTime, ClampTime(uint64_t(nextStart) + 1));
        FMovedSecond = moved;
        Add(Finding(1), etOverlapping);
    }

    const TQVSubtitles& FSubtitles;
    const TSubtitleErrorTypeSet FErrors;
    const TOptions& FOptions;
    const TQVOCRScript& FOCR;
    QList<TSubtitleInfoItem>& FFindings;
    std::optional<TSubtitleItem> FMovedSecond;
};

} // namespace

TQVSubtitleInfo::TQVSubtitleInfo(const TQVSubtitles* subtitles)
    : FSubtitles(subtitles)
{
}

void TQVSubtitleInfo::FixErrors(const QString& ocrFile)
{
    FixErrors(ocrFile, Options);
}

void TQVSubtitleInfo::FixErrors(const QString& ocrFile, const TOptions& options)
{
    if (!FSubtitles)
        return;
    FItems.clear();
    // Read once per run, not once per subtitle.
    const TQVOCRScript ocr(FErrors.Contains(etOCR) ? ocrFile : QString());
    TCheckRun(*FSubtitles, FErrors, options, ocr, FItems).Run();
}

QString GetErrorDesc(TSubtitleErrorTypeSet errors)
{
    static const struct {
        TSubtitleErrorType Kind;
        const char* Words;
    } words[] = {
        {etTimeTooShort, "Time too short "},
        {etTimeTooLong, "Time too long "},
        {etOverlapping, "Overlapping "},
        {etBadValues, "Bad values "},
        {etEmpty, "Empty "},
        {etUnnecessarySpaces, "Unnecessary spaces "},
        {etUnnecessaryDots, "Unnecessary dots "},
        {etFixTags, "Fix tags "},
        {etBreakLongLines, "Break long lines "},
        {etProhibitedChars, "Remove subtitles"},
        {etHearingImpaired, "Hearing impaired"},
        {etRepeatedSubtitle, "Repeated subtitle"},
        {etRepeatedChars, "Repeated chars"},
        {etOCR, "OCR"},
    };
    QString result;
    for (const auto& w : words) {
        if (errors.Contains(w.Kind))
            result += QLatin1String(w.Words);
    }
    return result;
}
