#include "core/undo.h"

#include "core/document.h"
#include "core/documentstate.h"
#include "core/documentui.h"
#include "core/rowloops.h"
#include "core/settings.h"

#include <QList>

namespace {

QList<TUndoAction>* UndoList = nullptr;
QList<TUndoAction>* RedoList = nullptr;

QList<TUndoAction>* ListOf(TUndoList list) { return list == ulUndo ? UndoList : RedoList; }

TUndoAction MakeStep(TUndoType kind, int32_t index, const TSubtitleItem& item, int32_t originalSelStart,
    int32_t originalSelLength, int32_t translationSelStart, int32_t translationSelLength, QObject* activeControl, bool bind)
{
    TUndoAction step;
    step.UndoType = kind;
    step.Index = index;
    step.Subtitle = item;
    step.OriginalSelStart = originalSelStart;
    step.OriginalSelEnd = originalSelLength;
    step.TranslationSelStart = translationSelStart;
    step.TranslationSelEnd = translationSelLength;
    step.ActiveControl = activeControl;
    step.Bind = bind;
    return step;
}

bool RowExists(int32_t index) { return Subtitles && index >= 0 && index < Subtitles->Count(); }

// The step with its index following the rows inserted and deleted since it was recorded; false when
// its row is gone or the rows were reordered, so nothing is restored into another row.
bool FollowRow(TUndoAction& step)
{
    if (!Subtitles)
        return false;
    step.Index = Subtitles->MapIndex(step.Index, step.Layout);
    step.Layout = Subtitles->Layout();
    return step.Index >= 0;
}

TUndoAction Stamped(TUndoAction step)
{
    if (step.Layout == 0 && Subtitles)
        step.Layout = Subtitles->Layout();
    return step;
}

// The current row's state and the editors' selections, as the opposite history records them.
TUndoAction CounterStep(const TUndoAction& step)
{
    int originalStart = 0, originalLength = 0, translationStart = 0, translationLength = 0;
    EditorUI().GetMemoSelection(0, originalStart, originalLength);
    EditorUI().GetMemoSelection(1, translationStart, translationLength);
    TUndoAction counter = MakeStep(uaSubtitleChange, step.Index, (*Subtitles)[step.Index], originalStart, originalLength,
        translationStart, translationLength, EditorUI().FocusedControl(), false);
    counter.Fields = step.Fields;
    return counter;
}

void CopyFields(TSubtitleItem& destination, const TSubtitleItem& source, uint16_t fields)
{
    if (fields == ufAll) {
        CopySubtitleData(destination, source);
        return;
    }
    if (fields & ufTimes) {
        destination.InitialTime = source.InitialTime;
        destination.FinalTime = source.FinalTime;
    }
    if (fields & ufText)
        destination.Text = source.Text;
    if (fields & ufTranslation)
        destination.Translation = source.Translation;
    if (fields & ufStyle)
        destination.Style = source.Style;
    if (fields & ufActor)
        destination.Actor = source.Actor;
    if (fields & ufPosition) {
        destination.R = source.R;
        destination.Align = source.Align;
    }
}

// Puts the recorded item back with the editors' change handlers held off by the busy flag.
void Restore(const TUndoAction& step)
{
    GridUI().SelectRow(step.Index);
    CopyFields((*Subtitles)[step.Index], step.Subtitle, step.Fields);
    if (step.Fields & ufTimes)
        RangesFollowTimes({step.Index});
    GridUI().SetTag(2);
    SubtitlesChanged();
    RefreshSubtitleGrid(false);
    GridUI().SetTag(0);
    // The selections as recorded: the caret goes back to where the undone (or redone) edit was.
    EditorUI().SetMemoSelection(0, step.OriginalSelStart, step.OriginalSelEnd);
    EditorUI().SetMemoSelection(1, step.TranslationSelStart, step.TranslationSelEnd);
    if (step.ActiveControl)
        EditorUI().SetFocusedControl(step.ActiveControl);
}

} // namespace

void InitializeUndoEngine()
{
    FinalizeUndoEngine();
    UndoList = new QList<TUndoAction>;
    RedoList = new QList<TUndoAction>;
}

void FinalizeUndoEngine()
{
    delete UndoList;
    UndoList = nullptr;
    delete RedoList;
    RedoList = nullptr;
}

void AddUndo(const TUndoAction& step, bool clearRedo)
{
    if (!UndoList)
        return;
    if (UndoList->size() >= Options.MaxUndoHistory && !UndoList->isEmpty())
        UndoList->removeFirst();
    UndoList->append(Stamped(step));
    HostUI().SetUndoEnabled(!UndoList->isEmpty());
    if (clearRedo) {
        ClearUndoList(ulRedo);
        HostUI().SetRedoEnabled(false);
    }
}

void AddUndo(TUndoType kind, int32_t index, const TSubtitleItem& item, int32_t originalSelStart, int32_t originalSelLength,
    int32_t translationSelStart, int32_t translationSelLength, QObject* activeControl, bool bind, bool clearRedo)
{
    AddUndo(MakeStep(kind, index, item, originalSelStart, originalSelLength, translationSelStart, translationSelLength,
                activeControl, bind),
        clearRedo);
}

void AddRedo(const TUndoAction& step)
{
    if (!RedoList)
        return;
    RedoList->append(Stamped(step));
    HostUI().SetRedoEnabled(!RedoList->isEmpty());
}

void AddRedo(TUndoType kind, int32_t index, const TSubtitleItem& item, int32_t originalSelStart, int32_t originalSelLength,
    int32_t translationSelStart, int32_t translationSelLength, QObject* activeControl, bool bind)
{
    AddRedo(MakeStep(kind, index, item, originalSelStart, originalSelLength, translationSelStart, translationSelLength,
        activeControl, bind));
}

void ClearUndoList(TUndoList list)
{
    if (QList<TUndoAction>* l = ListOf(list))
        l->clear();
}

int UndoCount(TUndoList list)
{
    const QList<TUndoAction>* l = ListOf(list);
    return l ? static_cast<int>(l->size()) : 0;
}

// Steps whose row is gone (deleted, divided, combined, or another document opened) are dropped from
// the newest end, so an undo or redo press restores the newest step that still has its row.
static void DropDeadSteps(QList<TUndoAction>* list)
{
    while (list && !list->isEmpty() && list->last().UndoType == uaSubtitleChange) {
        TUndoAction step = list->last();
        if (FollowRow(step))
            return;
        list->removeLast();
    }
}

void SetUndo()
{
    DropDeadSteps(UndoList);
    if (!UndoList || UndoList->isEmpty()) {
        if (UndoList)
            HostUI().SetUndoEnabled(false);
        return;
    }
    TUndoAction step = UndoList->last();
    switch (step.UndoType) {
    case uaInsertLine:
        if (RowExists(step.Index))
            DeleteSubtitle(step.Index);
        break;
    case uaDeleteLine:
        InsertSubtitle(step.Index, step.Subtitle);
        break;
    case uaSubtitleChange:
        if (FollowRow(step)) {
            AddRedo(CounterStep(step));
            Restore(step);
        }
        break;
    }
    UndoList->removeLast();
    HostUI().SetUndoEnabled(!UndoList->isEmpty());
}

void SetRedo()
{
    DropDeadSteps(RedoList);
    if (!RedoList || RedoList->isEmpty()) {
        if (RedoList)
            HostUI().SetRedoEnabled(false);
        return;
    }
    TUndoAction step = RedoList->last();
    switch (step.UndoType) {
    case uaInsertLine:
        InsertSubtitle(step.Index, step.Subtitle);
        break;
    case uaDeleteLine:
        if (RowExists(step.Index))
            DeleteSubtitle(step.Index);
        break;
    case uaSubtitleChange:
        if (FollowRow(step)) {
            AddUndo(CounterStep(step), false);
            Restore(step);
        }
        break;
    }
    RedoList->removeLast();
    HostUI().SetRedoEnabled(!RedoList->isEmpty());
}
