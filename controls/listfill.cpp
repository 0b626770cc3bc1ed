/*
 * Fills combos and a menu from fixed lists, a code-page table, a styles file, an actors file and
 * folder listings, and maps combo selections back to values. Each combo filler works inside a
 * TComboUpdate, which blocks signals and repaints until the fill is done. Fillers that find
 * nothing return first and leave the box untouched. Encoding items hold their row index in
 * EncodingTable rather than the code page, so SelectedCodePage and SelectCodePage translate
 * through the table. Format items hold the format index itself.
 */
#include "controls/listfill.h"

#include "core/settings.h"
#include "core/styles.h"
#include "util/log.h"
#include "util/sysutils.h"
#include "util/textfile.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

// Each entry pairs a code page number with a name; lookups by number take the first row that
// matches.
const TEncoding EncodingTable[] = {
    {37, "IBM037"}, {437, "IBM437"}, {500, "IBM500"}, {708, "ASMO-708"}, {720, "DOS-720"},
    {737, "ibm737"}, {775, "ibm775"}, {850, "ibm850"}, {852, "ibm852"}, {855, "IBM855"},
    {857, "ibm857"}, {858, "IBM00858"}, {860, "IBM860"}, {861, "ibm861"}, {862, "DOS-862"},
    {863, "IBM863"}, {864, "IBM864"}, {865, "IBM865"}, {866, "cp866"}, {869, "ibm869"},
    {870, "IBM870"}, {874, "windows-874"}, {875, "cp875"}, {932, "shift_jis"}, {936, "gb2312"},
    {949, "ks_c_5601-1987"}, {950, "big5"}, {1026, "IBM1026"}, {1047, "IBM01047"}, {1140, "IBM01140"},
    {1141, "IBM01141"}, {1142, "IBM01142"}, {1143, "IBM01143"}, {1144, "IBM01144"}, {1145, "IBM01145"},
    {1146, "IBM01146"}, {1147, "IBM01147"}, {1148, "IBM01148"}, {1149, "IBM01149"}, {1200, "utf-16"},
    {1201, "unicode"}, {1250, "windows-1250"}, {1251, "windows-1251"}, {1252, "Windows-1252"}, {1253, "windows-1253"},
    {1254, "windows-1254"}, {1255, "windows-1255"}, {1256, "windows-1256"}, {1257, "windows-1257"}, {1258, "windows-1258"},
    {1361, "Johab"}, {10000, "macintosh"}, {10001, "x-mac-japanese"}, {10002, "x-mac-chinesetrad"}, {10003, "x-mac-korean"},
    {10004, "x-mac-arabic"}, {10005, "x-mac-hebrew"}, {10006, "x-mac-greek"}, {10007, "x-mac-cyrillic"}, {10008, "x-mac-chinesesimp"},
    {10010, "x-mac-romanian"}, {10017, "x-mac-ukrainian"}, {10021, "x-mac-thai"}, {10029, "x-mac-ce"}, {10079, "x-mac-icelandic"},
    {10081, "x-mac-turkish"}, {10082, "x-mac-croatian"}, {12000, "utf-32"}, {12001, "utf-32BE"}, {20000, "x-Chinese-CNS"},
    {20001, "x-cp20001"}, {20002, "x-Chinese-Eten"}, {20003, "x-cp20003"}, {20004, "x-cp20004"}, {20005, "x-cp20005"},
    {20105, "x-IA5"}, {20106, "x-IA5-German"}, {20107, "x-IA5-Swedish"}, {20108, "x-IA5-Norwegian"}, {20127, "us-ascii"},
    {20261, "x-cp20261"}, {20269, "x-cp20269"}, {20273, "IBM273"}, {20277, "IBM277"}, {20278, "IBM278"},
    {20280, "IBM280"}, {20284, "IBM284"}, {20285, "IBM285"}, {20290, "IBM290"}, {20297, "IBM297"},
    {20420, "IBM420"}, {20423, "IBM423"}, {20424, "IBM424"}, {20833, "x-EBCDIC-KoreanExtended"}, {20838, "IBM-Thai"},
    {20866, "koi8-r"}, {20871, "IBM871"}, {20880, "IBM880"}, {20905, "IBM905"}, {20924, "IBM00924"},
    {20932, "EUC-JP"}, {20936, "x-cp20936"}, {20949, "x-cp20949"}, {21025, "cp1025"}, {21866, "koi8-u"},
    {28591, "iso-8859-1"}, {28592, "iso-8859-2"}, {28593, "iso-8859-3"}, {28594, "iso-8859-4"}, {28595, "iso-8859-5"},
    {28596, "iso-8859-6"}, {28597, "iso-8859-7"}, {28598, "iso-8859-8"}, {28599, "iso-8859-9"}, {28603, "iso-8859-13"},
    {28605, "iso-8859-15"}, {29001, "x-Europa"}, {38598, "iso-8859-8-i"}, {50220, "iso-2022-jp"}, {50221, "csISO2022JP"},
    {50222, "iso-2022-jp"}, {50225, "iso-2022-kr"}, {50227, "x-cp50227"}, {51932, "euc-jp"}, {51936, "EUC-CN"},
    {51949, "euc-kr"}, {52936, "hz-gb-2312"}, {54936, "GB18030"}, {57002, "x-iscii-de"}, {57003, "x-iscii-be"},
    {57004, "x-iscii-ta"}, {57005, "x-iscii-te"}, {57006, "x-iscii-as"}, {57007, "x-iscii-or"}, {57008, "x-iscii-ka"},
    {57009, "x-iscii-ma"}, {57010, "x-iscii-gu"}, {57011, "x-iscii-pa"}, {65000, "utf-7"}, {65001, "utf-8"},
};
// Fixes the row count, so adding or removing a row fails the build until the count is changed.
static_assert(std::size(EncodingTable) == 140);

// Files of one extension in a folder, in the order the folder lists them, each without its last extension.
QStringList FolderNames(const QString& folder, const QString& pattern)
{
    QStringList names;
    const QDir dir(folder);
    // Entries come back unsorted, hidden and system files included; a missing folder gives an
    // empty list.
    for (const QFileInfo& fi : dir.entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted))
        names << fi.completeBaseName();
    return names;
}

// Keeps the box from repainting and signalling per item while it is filled.
class TComboUpdate
{
public:
    // blockSignals returns the earlier state, which the destructor restores, so a nested use does
    // not unblock early. clear, addItem and setCurrentIndex inside the scope emit no
    // currentIndexChanged.
    explicit TComboUpdate(QComboBox* combo)
        : FCombo(combo)
        , FBlocked(combo->blockSignals(true))
    {
        FCombo->setUpdatesEnabled(false);
    }
    ~TComboUpdate()
    {
        FCombo->setUpdatesEnabled(true);
        FCombo->blockSignals(FBlocked);
    }

private:
    QComboBox* FCombo;
    bool FBlocked;
};

}  // namespace

std::span<const TEncoding> Encodings()
{
    return EncodingTable;
}

void FillComboWithFPS(QComboBox* combo, bool editable)
{
    if (editable)
        Debug(QStringLiteral("Filling combo with FPS"));
    TComboUpdate update(combo);
    combo->clear();
    for (float fps : FPSList)
        combo->addItem(SingleToStr(fps), QVariant(fps));
    // Only a non-editable box is set to the last rate listed.
    if (!editable)
        combo->setCurrentIndex(combo->count() - 1);
}

void FillComboWithEncodings(QComboBox* combo)
{
    Debug(QStringLiteral("Filling combo with encodings"));
    TComboUpdate update(combo);
    combo->clear();
    int index = 0;
    for (const TEncoding& e : EncodingTable)
        combo->addItem(QStringLiteral("%1: %2").arg(e.CodePage).arg(QLatin1String(e.Name)), index++);
    combo->setCurrentIndex(combo->count() - 1);
}

void FillComboWithStyles(QComboBox* combo, const QString& stylesFileName)
{
    Debug(QStringLiteral("Filling combo with subtitle styles"));
    const TQVStylesFile styles(stylesFileName);
    // A styles file with no styles leaves the combo's earlier items as they were.
    if (styles.Styles().isEmpty())
        return;
    TComboUpdate update(combo);
    combo->clear();
    int index = 0;
    for (const TStyleItem& s : styles.Styles())
        combo->addItem(s.Title, index++);
    combo->setCurrentIndex(0);
}

void FillComboWithActors(QComboBox* combo, const QString& actorsFileName)
{
    Debug(QStringLiteral("Filling combo with actors"));
    // One name a line: a file far larger is not an actors file, and is not read.
    constexpr qint64 MaxActorsFileBytes = 1024 * 1024;
    QString why;
    const std::optional<QByteArray> data = ReadSmallFile(actorsFileName, MaxActorsFileBytes, &why);
    // A refused or failed read is logged; with no data the combo keeps its items.
    if (!why.isEmpty())
        Debug(QStringLiteral("Actors file %1 not read: %2").arg(actorsFileName, why));
    const QStringList lines = data ? TextLines(*data) : QStringList();
    if (lines.isEmpty())
        return;
    TComboUpdate update(combo);
    combo->clear();
    for (const QString& line : lines)
        combo->addItem(line, line);
    // After filling, no actor is selected.
    combo->setCurrentIndex(-1);
}

void FillComboWithFormats(QComboBox* combo, int count, const std::function<QString(int)>& description)
{
    Debug(QStringLiteral("Filling combo with subtitle formats"));
    if (count <= 0)
        return;
    TComboUpdate update(combo);
    combo->clear();
    // Formats are numbered from 1, and empty descriptions are skipped. Each item keeps its own
    // format index, so item data can skip numbers.
    for (int i = 1; i <= count; ++i) {
        const QString d = description(i);
        if (!d.isEmpty())
            combo->addItem(d, i);
    }
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

void FillComboWithOCRScripts(QComboBox* combo, const QString& folder)
{
    Debug(QStringLiteral("Filling combo with OCR Scripts"));
    const QStringList names = FolderNames(folder, QStringLiteral("*.ocr"));
    if (names.isEmpty())
        return;
    TComboUpdate update(combo);
    // Nothing is cleared; the names are added after any items the box already holds.
    for (const QString& n : names)
        combo->addItem(n, n);
    combo->setCurrentIndex(0);
}

void FillComboWithDictionaries(QComboBox* combo, const QString& folder, const QString& current)
{
    Debug(QStringLiteral("Filling combo with dictionaries"));
    const QStringList names = FolderNames(folder, QStringLiteral("*.dic"));
    if (names.isEmpty())
        return;
    TComboUpdate update(combo);
    for (const QString& n : names)
        combo->addItem(n, n);
    // The match on the item data is exact and case-sensitive; with no match the first item is
    // selected.
    const int found = combo->findData(current, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(found >= 0 ? found : 0);
}

void FillMenuWithDictionaries(QMenu* menu, const QString& folder, const QString& current,
                              const std::function<void(const QString&)>& onClick)
{
    Debug(QStringLiteral("Filling menu with dictionaries"));
    const QStringList names = FolderNames(folder, QStringLiteral("*.dic"));
    const QList<QAction*> existing = menu->actions();
    for (int n = 0; n < names.size(); ++n) {
        auto* item = new QAction(names[n], menu);
        item->setObjectName(QStringLiteral("dic_%1").arg(n));
        item->setCheckable(true);
        item->setChecked(names[n] == current);
        item->setData(names[n]);
        QObject::connect(item, &QAction::triggered, menu, [onClick, name = names[n]] {
            if (onClick)
                onClick(name);
        });
        // Each new action goes before the existing action at the same position. With existing [A,
        // B] and names x, y, z the menu becomes x, A, y, B, z. Only the name equal to current is
        // checked.
        QAction* before = n < existing.size() ? existing[n] : nullptr;
        menu->insertAction(before, item);
    }
}

void FillComboWithDblClickActions(QComboBox* combo, int index)
{
    Debug(QStringLiteral("Filling combo with DblClick actions"));
    TComboUpdate update(combo);
    combo->clear();
    combo->addItem(QStringLiteral("Focus text box"), 0);
    combo->addItem(QStringLiteral("Go subtitle's time in video"), 1);
    combo->addItem(QStringLiteral("Go N second(s) before subtitle in video"), 2);
    // Item data 0 to 2 matches the index, and an index outside that range leaves no item selected.
    combo->setCurrentIndex(index);
}

int32_t SelectedCodePage(const QComboBox* combo)
{
    bool ok = false;
    const int index = combo->currentData().toInt(&ok);
    // -1 when nothing is selected, the data is not an integer, or the index is outside the table.
    if (!ok || index < 0 || index >= int(std::size(EncodingTable)))
        return -1;
    return EncodingTable[index].CodePage;
}

int32_t SelectedFormatIndex(const QComboBox* combo)
{
    bool ok = false;
    const int index = combo->currentData().toInt(&ok);
    // -1 when nothing is selected or the data is not an integer.
    return ok ? index : -1;
}

bool SelectFormatIndex(QComboBox* combo, int32_t formatIndex)
{
    const int i = combo->findData(formatIndex);
    if (i >= 0)
        combo->setCurrentIndex(i);
    // True only when an item with that format index exists; otherwise the selection is unchanged.
    return i >= 0;
}

bool SelectCodePage(QComboBox* combo, int32_t codePage)
{
    // Each row with that code page is tried in turn until the box holds an item for it; false
    // leaves the selection unchanged.
    for (int i = 0; i < int(std::size(EncodingTable)); ++i)
        if (EncodingTable[i].CodePage == codePage) {
            const int item = combo->findData(i);
            if (item >= 0) {
                combo->setCurrentIndex(item);
                return true;
            }
        }
    return false;
}
