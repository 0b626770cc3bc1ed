#pragma once

#include "core/subtitles.h"

#include <QObject>
#include <QPointer>
#include <cstdint>

enum TUndoType : uint8_t { uaInsertLine, uaDeleteLine, uaSubtitleChange };

// The parts of an item one edit changed; a step puts back only these, so changes made to the row's
// other parts since (a row operation, another box) survive its undo.
enum TUndoField : uint16_t {
    ufTimes = 1,
    ufText = 2,
    ufTranslation = 4,
    ufStyle = 8,
    ufActor = 16,
    ufPosition = 32,
    ufAll = 0xFFFF,
};

// One step: the row's item as it was before the change, with the editors' selections and focus.
struct TUndoAction {
    TUndoType UndoType = uaSubtitleChange;
    int32_t Index = -1;
    TSubtitleItem Subtitle;
    int32_t OriginalSelStart = 0;
    int32_t OriginalSelEnd = 0; // a length
    int32_t TranslationSelStart = 0;
    int32_t TranslationSelEnd = 0; // a length
    QPointer<QObject> ActiveControl; // not owned; cleared when the control goes away
    bool Bind = false;
    uint64_t Layout = 0; // the document's row layout (0: taken when added); the step applies only while it holds
    uint16_t Fields = ufAll; // TUndoField bits: what a change step restores
};

enum TUndoList : uint8_t { ulUndo, ulRedo };

// The two histories exist between these calls (the main window's creation and close).
void InitializeUndoEngine();
void FinalizeUndoEngine();

// Keeps at most Options.MaxUndoHistory steps, dropping the oldest.
void AddUndo(const TUndoAction& step, bool clearRedo);
void AddUndo(TUndoType kind, int32_t index, const TSubtitleItem& item, int32_t originalSelStart, int32_t originalSelLength,
    int32_t translationSelStart, int32_t translationSelLength, QObject* activeControl, bool bind, bool clearRedo);
void AddRedo(const TUndoAction& step);
void AddRedo(TUndoType kind, int32_t index, const TSubtitleItem& item, int32_t originalSelStart, int32_t originalSelLength,
    int32_t translationSelStart, int32_t translationSelLength, QObject* activeControl, bool bind);
void ClearUndoList(TUndoList list);
int UndoCount(TUndoList list);

// Restore the newest step of a history, saving the opposite step first.
void SetUndo();
void SetRedo();
