/*
 * Turns subtitle rows into plain clipboard records and back, then uses that conversion to copy or
 * cut the grid's selected rows and to paste rows into the global document. Copying gathers the
 * selection in row order. Pasting inserts before the current row, selects the new rows, and marks
 * the document changed.
 */
#include "core/clipboardrows.h"

#include "core/document.h"
#include "core/documentstate.h"
#include "core/documentui.h"
#include "core/gridselection.h"
#include "core/multirowops.h"
#include "core/rowloops.h"

#include <limits>
#include <optional>

namespace {

const QString FieldSeparator = QStringLiteral("||");
const QString EscapedBreak = QStringLiteral("\\~");

int ItemCount() { return Subtitles ? Subtitles->Count() : 0; }

// A time field: a signed or unsigned 32-bit decimal number of milliseconds.
std::optional<uint32_t> TimeField(QStringView field)
{
    bool ok = false;
    const qlonglong value = field.trimmed().toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

} // namespace

QString SubtitlesToClipboardText(const QList<TSubtitleItem>& items)
{
    QString text;
    for (const TSubtitleItem& item : items) {
        // Times are written as signed numbers; TimeField turns them back into the same unsigned
        // values.
        text += QString::number(static_cast<int32_t>(item.InitialTime)) + FieldSeparator
            + QString::number(static_cast<int32_t>(item.FinalTime)) + FieldSeparator;
        text += QString(item.Text).replace(u'|', EscapedBreak) + FieldSeparator;
        text += QString(item.Translation).replace(u'|', EscapedBreak) + FieldSeparator;
    }
    return text;
}

QList<TSubtitleItem> SubtitlesFromClipboardText(const QString& text)
{
    QList<TSubtitleItem> items;
    if (!text.contains(FieldSeparator))
        return items;
    const QList<QStringView> fields = QStringView(text).split(FieldSeparator);
    // A group of four is taken only while more than four fields remain: a copied text ends in "||".
    for (qsizetype f = 0; fields.size() - f > 4; f += 4) {
        const std::optional<uint32_t> show = TimeField(fields[f]);
        const std::optional<uint32_t> hide = TimeField(fields[f + 1]);
        // A record with a bad time is skipped, and reading goes on with the next group of four.
        if (!show || !hide)
            continue;
        items.append(NewSubtitleItem(*show, *hide, fields[f + 2].toString().replace(EscapedBreak, QStringLiteral("|")),
            fields[f + 3].toString().replace(EscapedBreak, QStringLiteral("|"))));
    }
    return items;
}

void DoCopySubtitlesToCliboard(bool cut)
{
    TClipboardUI* clipboard = ClipboardUI();
    if (!clipboard || ItemCount() == 0 || !GridUI().Enabled())
        return;
    TUniqueList& selected = GridUI().GetSelectedRows();
    // Sorts the grid's own selection in place, so the clipboard follows document order.
    selected.Sort();
    QList<TSubtitleItem> items;
    for (int row : selected)
        if (row >= 0 && row < ItemCount())
            items.append((*Subtitles)[row]);
    if (items.isEmpty())
        return;
    clipboard->SetText(SubtitlesToClipboardText(items));
    // Cutting deletes only after the text is on the clipboard.
    if (cut)
        DoDeleteSubtitles();
}

void DoPasteSubtitlesFromClipboard()
{
    TClipboardUI* clipboard = ClipboardUI();
    if (!clipboard || !Subtitles || !GridUI().Enabled())
        return;
    const QList<TSubtitleItem> items = SubtitlesFromClipboardText(clipboard->Text());
    if (items.isEmpty() || !RowCountChangeAllowed())
        return;
    TGridUI& grid = GridUI();
    grid.SetTag(1);
    grid.BeginUpdate();
    const int current = grid.Selected();
    // Without a valid current row, the rows are appended at the end.
    const int index = current >= 0 && current < ItemCount() ? current : ItemCount();
    Subtitles->InsertRows(index, items);
    grid.SetRowCount(ItemCount());
    grid.SelectRow(index);
    grid.GetSelectedRows().Clear();
    // Selects the inserted block: with current row 3 and two items, rows 3 and 4 are selected.
    for (int k = 0; k < items.size(); ++k)
        grid.GetSelectedRows().Add(index + k);
    grid.EndUpdate();
    grid.UpdateSelection();
    grid.NotifySelChanged();
    SubtitlesChanged();
    RefreshSubtitleGrid(true);
    grid.SetTag(0);
}
