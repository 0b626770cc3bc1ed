/*
 * Keeps one registered set of user-interface pointers and hands out each interface from it. A
 * getter returns the registered object when its pointer is set. Otherwise it returns a do-nothing
 * implementation of that interface, which answers empty, false or zero. The clipboard is the one
 * exception: it has no fallback and comes back null.
 */
#include "core/documentui.h"

#include "core/gridselection.h"

namespace {

// Only the grid keeps real state. Its row count, selection and busy tag are stored, so core code
// that sets them and reads them back sees consistent values while no window is registered. It
// reports itself disabled.
class TInertGrid final : public TGridUI {
public:
    int Selected() const override { return FSelection.Selected(); }
    void SelectRow(int row) override { FSelection.SelectRow(row); }
    TUniqueList& GetSelectedRows() override { return FSelection.GetSelectedRows(); }
    int RowCount() const override { return FSelection.RowCount(); }
    void SetRowCount(int count) override { FSelection.SetRowCount(count); }
    int Tag() const override { return FTag; }
    void SetTag(int value) override { FTag = value; }
    bool Enabled() const override { return false; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Repaint() override {}
    void UpdateSelection() override {}
    void NotifySelChanged() override {}

private:
    TGridSelection FSelection;
    int FTag = 0;
};

class TInertEditor final : public TEditorUI {
public:
    void UpdateSubtitlesValue() override {}
    // Both outputs are set to zero, so a caller reading a selection never gets uninitialized
    // values.
    void GetMemoSelection(int, int& start, int& length) const override { start = length = 0; }
    void SetMemoSelection(int, int, int) override {}
    QObject* FocusedControl() const override { return nullptr; }
    void SetFocusedControl(QObject*) override {}
};

class TInertWaveform final : public TWaveformUI {
public:
    bool IsPeakDataLoaded() const override { return false; }
    void AddRange(int, uint32_t, uint32_t, bool) override {}
    void SelectRange(int, bool) override {}
    void DeleteRangeAtIdx(int, bool) override {}
    void SetRangeTimes(const QList<int>&, const QList<TRangeTimes>&, bool) override {}
    void ReplaceRanges(const QList<int>&, const QList<QList<TRangeTimes>>&, bool) override {}
    void InsertRanges(int, const QList<TRangeTimes>&, bool) override {}
    void ResetRanges(const QList<TRangeTimes>&, bool) override {}
};

// With no window to ask, a modified document is never silently dropped.
class TInertHost final : public TDocumentHostUI {
public:
    bool TranslatorMode() const override { return false; }
    bool VideoAutoScroll() const override { return false; }
    TSaveAnswer MsgSaveSubtitle(const QString&) override { return TSaveAnswer::Cancel; }
    // Reports that no file was written, so a save-as reached without a window counts as not saved.
    bool SaveSubtitleAs(int) override { return false; }
    void RestoreWorkArea() override {}
    void EnableWorkArea(bool) override {}
    void SetStatusText(const QString&, int) override {}
    void SetUndoEnabled(bool) override {}
    void SetRedoEnabled(bool) override {}
    void SetFindNextEnabled(bool) override {}
};

// Holds a copy of the last registration. All members are null until SetDocumentUI runs, and each
// call replaces the whole set.
TDocumentUI Registered;

template <typename TInert, typename TUI>
TUI& Pick(TUI* registered)
{
    if (registered)
        return *registered;
    // The static belongs to each template instantiation. Each interface type therefore gets one
    // inert object, made on its first fallback and shared by every later call, and a reference to
    // it stays valid for the whole run.
    static TInert inert;
    return inert;
}

} // namespace

// Only the pointers are copied, so the registered objects must outlive their registration; the
// getters hand out references to them.
void SetDocumentUI(const TDocumentUI& ui) { Registered = ui; }
TGridUI& GridUI() { return Pick<TInertGrid>(Registered.Grid); }
TEditorUI& EditorUI() { return Pick<TInertEditor>(Registered.Editor); }
TWaveformUI& WaveformUI() { return Pick<TInertWaveform>(Registered.Waveform); }
TDocumentHostUI& HostUI() { return Pick<TInertHost>(Registered.Host); }
TClipboardUI* ClipboardUI() { return Registered.Clipboard; }
