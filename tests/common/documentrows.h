#pragma once
// The open document's rows as tests compare them: times and text.
#include "core/document.h"

#include <QStringList>
#include <ostream>
#include <vector>

struct TRow {
    uint32_t Show;
    uint32_t Hide;
    QString Text;
};

inline bool operator==(const TRow& a, const TRow& b)
{
    return a.Show == b.Show && a.Hide == b.Hide && a.Text == b.Text;
}

inline void PrintTo(const TRow& r, std::ostream* os)
{
    *os << r.Show << "-" << r.Hide << " \"" << r.Text.toStdString() << "\"";
}

inline std::vector<TRow> DocumentRows()
{
    std::vector<TRow> rows;
    for (const TSubtitleItem& item : *Subtitles)
        rows.push_back({item.InitialTime, item.FinalTime, item.Text});
    return rows;
}

inline QStringList DocumentTexts()
{
    QStringList texts;
    for (const TSubtitleItem& item : *Subtitles)
        texts << item.Text;
    return texts;
}
