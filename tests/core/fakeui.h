#pragma once
// Stand-ins for the main window's grid, editors, waveform and host, recording what the core asks.
#include "core/document.h"
#include "core/documentstate.h"
#include "core/documentui.h"
#include "core/gridselection.h"
#include "qtprint.h"

#include <QStringList>
#include <deque>
#include <utility>
#include <vector>

class TFakeGrid : public TGridUI {
public:
    TGridSelection Selection;
    int TagValue = 0;
    bool EnabledValue = true;
    int Updates = 0; // BeginUpdate minus EndUpdate
    int Repaints = 0;
    int SelChanges = 0;
    std::vector<int> TagsSeenOnRepaint;

    int Selected() const override { return Selection.Selected(); }
    void SelectRow(int row) override { Selection.SelectRow(row); }
    TUniqueList& GetSelectedRows() override { return Selection.GetSelectedRows(); }
    int RowCount() const override { return Selection.RowCount(); }
    void SetRowCount(int count) override { Selection.SetRowCount(count); }
    int Tag() const override { return TagValue; }
    void SetTag(int value) override { TagValue = value; }
    bool Enabled() const override { return EnabledValue; }
    void BeginUpdate() override { ++Updates; }
    void EndUpdate() override { --Updates; }
    void Repaint() override
    {
        ++Repaints;
        TagsSeenOnRepaint.push_back(TagValue);
    }
    void UpdateSelection() override {}
    void NotifySelChanged() override { ++SelChanges; }
};

class TFakeEditor : public TEditorUI {
public:
    int Refills = 0;
    int Selections[2][2] = {{0, 0}, {0, 0}};
    QObject* Focused = nullptr;
    std::vector<int> TagsSeenOnRefill;
    TGridUI* Grid = nullptr;

    void UpdateSubtitlesValue() override
    {
        ++Refills;
        if (Grid)
            TagsSeenOnRefill.push_back(Grid->Tag());
    }
    void GetMemoSelection(int memo, int& start, int& length) const override
    {
        start = Selections[memo][0];
        length = Selections[memo][1];
    }
    void SetMemoSelection(int memo, int start, int length) override
    {
        Selections[memo][0] = start;
        Selections[memo][1] = length;
    }
    QObject* FocusedControl() const override { return Focused; }
    void SetFocusedControl(QObject* control) override { Focused = control; }
};

class TFakeWaveform : public TWaveformUI {
public:
    bool Peaks = false;
    std::vector<std::pair<uint32_t, uint32_t>> Ranges;
    int SelectedRange = -1;

    bool IsPeakDataLoaded() const override { return Peaks; }
    void AddRange(int index, uint32_t initialTime, uint32_t finalTime, bool) override
    {
        if (index < 0 || index > static_cast<int>(Ranges.size()))
            index = static_cast<int>(Ranges.size());
        Ranges.insert(Ranges.begin() + index, {initialTime, finalTime});
    }
    void SelectRange(int index, bool) override
    {
        if (index >= 0 && index < static_cast<int>(Ranges.size()))
            SelectedRange = index;
    }
    void DeleteRangeAtIdx(int index, bool) override
    {
        if (index >= 0 && index < static_cast<int>(Ranges.size()))
            Ranges.erase(Ranges.begin() + index);
    }
    void SetRangeTimes(const QList<int>& rows, const QList<TRangeTimes>& times, bool) override
    {
        for (qsizetype k = 0; k < rows.size(); ++k)
            if (rows[k] >= 0 && rows[k] < static_cast<int>(Ranges.size()))
                Ranges[rows[k]] = {times[k].InitialTime, times[k].FinalTime};
    }
    void ReplaceRanges(const QList<int>& rows, const QList<QList<TRangeTimes>>& runs, bool) override
    {
        for (qsizetype k = rows.size() - 1; k >= 0; --k) {
            if (rows[k] < 0 || rows[k] >= static_cast<int>(Ranges.size()))
                continue;
            Ranges.erase(Ranges.begin() + rows[k]);
            for (qsizetype j = 0; j < runs[k].size(); ++j)
                Ranges.insert(Ranges.begin() + rows[k] + j, {runs[k][j].InitialTime, runs[k][j].FinalTime});
        }
    }
    void InsertRanges(int index, const QList<TRangeTimes>& ranges, bool) override
    {
        for (const TRangeTimes& r : ranges)
            AddRange(index < 0 ? -1 : index++, r.InitialTime, r.FinalTime, false);
    }
    void ResetRanges(const QList<TRangeTimes>& times, bool) override
    {
        Ranges.clear();
        for (const TRangeTimes& r : times)
            Ranges.push_back({r.InitialTime, r.FinalTime});
    }
    // Ranges of rows made from the document's times, as a loaded waveform would hold them.
    void Mirror()
    {
        Peaks = true;
        Ranges.clear();
        for (const TSubtitleItem& item : *Subtitles)
            Ranges.push_back({item.InitialTime, item.FinalTime});
    }
};

class TFakeClipboard : public TClipboardUI {
public:
    QString Content;
    int Writes = 0;
    QString Text() const override { return Content; }
    void SetText(const QString& text) override
    {
        Content = text;
        ++Writes;
    }
};

// Answers the save question from a script and saves with a given outcome per column.
class TFakeHost : public TDocumentHostUI {
public:
    bool Translator = false;
    bool AutoScroll = false;
    std::deque<TSaveAnswer> Answers;
    bool SaveWrites[2] = {true, true};      // the save-as clears the column's flag
    bool SaveReports[2] = {true, true};     // what the save-as returns
    QStringList Log;
    bool UndoEnabled = false;
    bool RedoEnabled = false;
    bool FindNextEnabled = false;
    TFakeGrid* Grid = nullptr;

    bool TranslatorMode() const override { return Translator; }
    bool VideoAutoScroll() const override { return AutoScroll; }
    TSaveAnswer MsgSaveSubtitle(const QString& fileName) override
    {
        Log << "ask:" + fileName;
        if (Answers.empty())
            return TSaveAnswer::Cancel;
        const TSaveAnswer answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    bool SaveSubtitleAs(int column) override
    {
        Log << "save:" + QString::number(column);
        if (SaveWrites[column])
            SubtitleChanged(column, false);
        return SaveReports[column];
    }
    void RestoreWorkArea() override
    {
        Log << "restore";
        ResetDocument();
        if (Grid)
            Grid->Selection.Reset();
    }
    void EnableWorkArea(bool value) override
    {
        Log << QStringLiteral("enable:%1").arg(value);
        if (Grid)
            Grid->EnabledValue = value;
    }
    void SetStatusText(const QString& text, int panel) override { Log << QStringLiteral("status%1:%2").arg(panel).arg(text); }
    void SetUndoEnabled(bool value) override { UndoEnabled = value; }
    void SetRedoEnabled(bool value) override { RedoEnabled = value; }
    void SetFindNextEnabled(bool value) override { FindNextEnabled = value; }
};

// A document of rows with the fakes registered; freed and unregistered at the end.
class TFakeWindow {
public:
    TFakeGrid Grid;
    TFakeEditor Editor;
    TFakeWaveform Waveform;
    TFakeHost Host;
    TFakeClipboard Clipboard;

    explicit TFakeWindow(const QString& engine = QString())
    {
        InitializeDocument(engine);
        Host.Grid = &Grid;
        Editor.Grid = &Grid;
        Grid.Selection.SetMultiSelect(true);
        SetDocumentUI({&Grid, &Editor, &Waveform, &Host, &Clipboard});
    }
    ~TFakeWindow()
    {
        SetDocumentUI({});
        FinalizeDocument();
    }
    TFakeWindow(const TFakeWindow&) = delete;
    TFakeWindow& operator=(const TFakeWindow&) = delete;

    // Rows i from 0: shown at i*1000, hidden at i*1000+500, text "row i".
    void Fill(int rows)
    {
        for (int i = 0; i < rows; ++i) {
            TSubtitleItem item;
            item.InitialTime = static_cast<uint32_t>(i * 1000);
            item.FinalTime = static_cast<uint32_t>(i * 1000 + 500);
            item.Text = QStringLiteral("row %1").arg(i);
            Subtitles->Add(item);
        }
        Grid.SetRowCount(rows);
    }
};
