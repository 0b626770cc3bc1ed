// The editor panel's colour boxes with their picker, and the right-click menu of its memos.
#include "app/editorpanel.h"

#include "controls/memoutils.h"
#include "core/documentui.h"
#include "core/settings.h"
#include "util/folders.h"

#include <QAction>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// Qt's own edit menu of a text box: its words are translated under this context.
const char* const StandardMenuContext = "QWidgetTextControl";
// Each clipboard action keeps its untranslated caption under this property, so mnuPopupMemoPopup
// can translate it again every time the menu opens.
const char* const StandardTextProperty = "standardText";
// These are the opening fills of the colour boxes as ARGB values with a full alpha byte. Entry i
// goes to the box numbered i + 1.
constexpr std::array<uint32_t, 6> StartColors{0xFF000000u, 0xFFFF0000u, 0xFF0000FFu, 0xFF008000u, 0xFFFFFF00u, 0xFFFFFFFFu};

}  // namespace

void TEditorPanel::MakeColorBoxes()
{
    for (int i = 0; i < 6; ++i) {
        auto* box = new QLabel(P.ToolsArea);
        box->setObjectName(QStringLiteral("recColor%1").arg(i + 1));
        // Boxes are numbered 1 to 6, matching the range that recColorMouseUp checks and its
        // recColor[box - 1] lookup.
        box->setProperty("Tag", i + 1);
        box->setFixedSize(16, 16);
        box->setFrameShape(QFrame::Box);
        // Tab reaches it: Space or Enter applies its colour, the menu key opens the picker.
        box->setFocusPolicy(Qt::TabFocus);
        // Clicks and keys on the box reach eventFilter, which turns them into recColorMouseUp
        // calls.
        box->installEventFilter(this);
        SetFill(box, StartColors[i]);
        recColor[i] = box;
        // Without a layout, the box is still a child of the tools area but is not placed by any
        // layout.
        if (P.ToolsArea && P.ToolsArea->layout())
            P.ToolsArea->layout()->addWidget(box);
    }
}

void TEditorPanel::MakeColorPicker()
{
    // The picker is built on the first right-click and reused after that.
    if (copColor)
        return;
    // The picker's parent is the window, so recColorMouseUp can place it in window coordinates
    // above the panel.
    copColor = new QFrame(FWindow);
    copColor->setObjectName(QStringLiteral("copColor"));
    copColor->setFrameShape(QFrame::StyledPanel);
    copColor->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(copColor);
    layout->setContentsMargins(2, 2, 2, 2);
    clpColor = new QColorDialog(copColor);
    clpColor->setObjectName(QStringLiteral("clpColor"));
    // The Widget flag embeds the dialog in the frame instead of opening its own window. With no
    // buttons, every colour move applies at once through currentColorChanged.
    clpColor->setWindowFlags(Qt::Widget);
    clpColor->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    layout->addWidget(clpColor);
    copColor->adjustSize();
    copColor->hide();
    connect(clpColor, &QColorDialog::currentColorChanged, this, &TEditorPanel::clpColorChange);
}

void TEditorPanel::MakePopupMenu()
{
    mnuPopupMemo = new QMenu(FWindow);
    mnuPopupMemo->setObjectName(QStringLiteral("mnuPopupMemo"));
    QAction* separator = mnuPopupMemo->addSeparator();
    separator->setObjectName(QStringLiteral("mnuPopupMemoX1"));
    if (P.DictionaryMenu) {
        mnuPopupMemo->addMenu(P.DictionaryMenu);
        // Choosing goes through the dictionary rule here, whatever handler filled the menu.
        for (QAction* item : P.DictionaryMenu->actions())
            item->disconnect(SIGNAL(triggered(bool)));
        connect(P.DictionaryMenu, &QMenu::triggered, this, &TEditorPanel::mnuPopDictionaryClick);
    }
    mnuPopupMemo->addSeparator();
    // The clipboard items work on the memo the menu was opened for; their words are those of Qt's own
    // edit menu, in the language of Qt's translations.
    const struct {
        const char* name;
        const char* caption;
        void (*run)(QPlainTextEdit*);
    } items[] = {{"mnuPopupMemoCut", "Cu&t", [](QPlainTextEdit* m) { m->cut(); }},
                 {"mnuPopupMemoCopy", "&Copy", [](QPlainTextEdit* m) { m->copy(); }},
                 {"mnuPopupMemoPaste", "&Paste", [](QPlainTextEdit* m) { m->paste(); }},
                 {"mnuPopupMemoDelete", "Delete", [](QPlainTextEdit* m) {
                      if (!m->isReadOnly())
                          m->textCursor().removeSelectedText();
                  }},
                 {nullptr, nullptr, nullptr},
                 {"mnuPopupMemoSelectAll", "Select All", [](QPlainTextEdit* m) { m->selectAll(); }}};
    for (const auto& item : items) {
        // An entry with a null name stands for a separator.
        if (!item.name) {
            mnuPopupMemo->addSeparator();
            continue;
        }
        QAction* a = mnuPopupMemo->addAction(QCoreApplication::translate(StandardMenuContext, item.caption));
        a->setObjectName(QLatin1String(item.name));
        a->setProperty(StandardTextProperty, QByteArray(item.caption));
        // The item acts on whichever memo has focus when it is clicked, and does nothing if
        // neither memo has focus.
        connect(a, &QAction::triggered, this, [this, run = item.run] {
            if (QPlainTextEdit* memo = GetMemoFocused())
                run(memo);
        });
    }
}

// ---- colours

uint32_t TEditorPanel::Fill(const QWidget* box)
{
    // This returns 0 for a null box, and also for a box whose "Fill" property was never set, since
    // an invalid QVariant converts to 0.
    return box ? box->property("Fill").toUInt() : 0;
}

void TEditorPanel::SetFill(QWidget* box, uint32_t argb)
{
    if (!box)
        return;
    box->setProperty("Fill", argb);
    // The colour is written as #AARRGGBB. The focus border marks a box reached with Tab.
    box->setStyleSheet(QStringLiteral("QLabel { background-color: %1; } QLabel:focus { border: 2px solid palette(highlight); }")
                           .arg(QColor::fromRgba(argb).name(QColor::HexArgb)));
}

void TEditorPanel::recColorMouseUp(int box, Qt::MouseButton button)
{
    // Box numbers outside 1 to 6 are ignored.
    if (box < 1 || box > 6)
        return;
    QLabel* rec = recColor[box - 1];
    if (button == Qt::RightButton) {
        MakeColorPicker();
        // A second right-click on the box whose picker is open closes the picker.
        if (copColor->isVisible() && FPickerTag == box) {
            copColor->hide();
            return;
        }
        // FPickerTag is cleared first, so the currentColorChanged signal raised by setCurrentColor
        // writes into no box. Otherwise this box's colour would overwrite the box that was picked
        // before.
        FPickerTag = 0;
        clpColor->setCurrentColor(QColor::fromRgba(Fill(rec)));
        FPickerTag = box;
        const QPoint at = rec->mapTo(FWindow, QPoint(0, 0));
        // The picker sits above the box and is shifted left. For example, a box at x = 100 with a
        // picker 230 wide gives x = 100 - 100 = 0. Both coordinates are held at 0 or more.
        copColor->move(std::max(0, at.x() - int(copColor->width() / 2.3)), std::max(0, at.y() - copColor->height()));
        copColor->raise();
        copColor->show();
        return;
    }
    // Any other button closes the picker, and only a left click applies the colour.
    if (copColor)
        copColor->hide();
    if (button == Qt::LeftButton) {
        // The colour is stored in the options before the format action is triggered.
        Options.TextColor = Fill(rec);
        if (QAction* color = Action("actSetFormatColor"))
            color->trigger();
    }
}

void TEditorPanel::clpColorChange(const QColor& color)
{
    // The chosen colour is stored opaque. While FPickerTag is 0, nothing is written.
    if (FPickerTag >= 1 && FPickerTag <= 6)
        SetFill(recColor[FPickerTag - 1], color.rgb() | 0xFF000000u);
}

// ---- popup

void TEditorPanel::mnuPopupMemoPopup(QPlainTextEdit* memo, const QPoint& globalPos)
{
    // The interface language may have changed since the menu was made.
    for (QAction* a : mnuPopupMemo->actions())
        if (const QByteArray text = a->property(StandardTextProperty).toByteArray(); !text.isEmpty())
            a->setText(QCoreApplication::translate(StandardMenuContext, text.constData()));
    // Focus is given first so that GetMemoFocused returns this memo, both for the suggestions and
    // for the clipboard items.
    memo->setFocus(Qt::PopupFocusReason);
    if (GetMemoFocused()) {
        auto* separator = mnuPopupMemo->findChild<QAction*>(QStringLiteral("mnuPopupMemoX1"));
        // The separator after the suggestions is shown only when there are suggestions.
        separator->setVisible(false);
        for (QAction* a : mnuPopupMemo->actions())
            if (a->objectName().startsWith(QLatin1String("hs_"))) {
                mnuPopupMemo->removeAction(a);
                delete a;
            }
        const QString word = Memo_GetWordUnderCaret(memo, false);
        const QStringList suggestions = Suggest && !word.isEmpty() ? Suggest(word) : QStringList();
        for (int i = 0; i < suggestions.size(); ++i) {
            auto* item = new QAction(suggestions[i], mnuPopupMemo);
            item->setObjectName(QStringLiteral("hs_%1").arg(i));
            connect(item, &QAction::triggered, this, [this, text = suggestions[i]] { mnuPopHunspellClick(text); });
            // Suggestion i is inserted before the action at index i, so the suggestions stay in
            // order at the top. When value(i) is null, the action is appended.
            mnuPopupMemo->insertAction(mnuPopupMemo->actions().value(i), item);
        }
        separator->setVisible(!suggestions.isEmpty());
    }
    // A null position refreshes the menu without showing it.
    if (!globalPos.isNull())
        mnuPopupMemo->popup(globalPos);
}

void TEditorPanel::mnuPopHunspellClick(const QString& suggestion)
{
    QPlainTextEdit* memo = GetMemoFocused();
    if (!memo || memo->isReadOnly())
        return;
    // When nothing is selected, the word under the caret is taken with the flag set, before the
    // selection is removed.
    if (!memo->textCursor().hasSelection())
        Memo_GetWordUnderCaret(memo, true);
    const int previous = GridUI().Tag();
    // Flag 1 makes the change handler only recount during the removal, so no edit is recorded for
    // it. Any previous value other than 1 is restored as 0, and the insertion below is recorded as
    // the single change.
    GridUI().SetTag(1);
    memo->textCursor().removeSelectedText();
    GridUI().SetTag(previous == 1 ? 1 : 0);
    QTextCursor caret = memo->textCursor();
    const int start = caret.position();
    caret.insertText(suggestion); // one step through the change handler
    // The inserted word is left selected. For example, 5 characters inserted at position 10 select
    // positions 10 to 15.
    caret.setPosition(start);
    caret.setPosition(start + static_cast<int>(suggestion.size()), QTextCursor::KeepAnchor);
    memo->setTextCursor(caret);
}

void TEditorPanel::mnuPopDictionaryClick(QAction* item)
{
    // Ampersand mnemonic marks are dropped so the name compares with the stored language.
    const QString name = item->text().remove(QLatin1Char('&'));
    if (name == Options.HunspellLang) {
        // Triggering a checkable item that is already checked unchecks it, so it is checked again
        // here.
        item->setChecked(true);
        return;
    }
    for (QAction* a : P.DictionaryMenu->actions())
        a->setChecked(a == item);
    Options.HunspellLang = name;
    if (LoadDictionary)
        LoadDictionary(DictionariesFolder() + name + QStringLiteral(".aff"), DictionariesFolder() + name + QStringLiteral(".dic"));
}
