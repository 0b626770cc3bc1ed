#pragma once
// A document with fake grid, editors and waveform, the settings at their defaults, and the tool
// dialogs' message boxes answered by a hook that records their texts.
#include "common/documentrows.h"
#include "core/fakeui.h"
#include "core/settings.h"
#include "tools/toolmessages.h"

#include <QStringList>
#include <vector>

class TDocumentFixture {
public:
    TFakeWindow Window;
    QStringList Messages;

    TDocumentFixture()
    {
        FSaved = Options;
        DefaultValues();
        SetToolMessageHook([this](TToolMessageKind, const QString& text) {
            Messages << text;
            return true;
        });
    }
    ~TDocumentFixture()
    {
        SetToolMessageHook({});
        Options = FSaved;
    }
    TDocumentFixture(const TDocumentFixture&) = delete;
    TDocumentFixture& operator=(const TDocumentFixture&) = delete;

    void Load(const std::vector<TRow>& rows)
    {
        Subtitles->Clear();
        for (const TRow& r : rows) {
            TSubtitleItem item;
            item.InitialTime = r.Show;
            item.FinalTime = r.Hide;
            item.Text = r.Text;
            Subtitles->Add(item);
        }
        Window.Grid.SetRowCount(int(rows.size()));
        if (!rows.empty())
            Window.Grid.SelectRow(0);
        SubtitleInfo.Original.Changed = false;
    }
    std::vector<TRow> Rows() const { return DocumentRows(); }
    QStringList Texts() const { return DocumentTexts(); }

private:
    TOptions FSaved;
};
