/*
 * Find, replace and go-to dialog that passes the search text and options to the grid search
 * functions. One set of search controls (lyoShared) is moved between the Find and Replace tabs by
 * SetCtrlsToTab, which both SetPage and the tab-change signal reach. The More button's "tag"
 * property holds whether the options are expanded, and btnMoreClick and the caption handler both
 * read it.
 */
#include "tools/findreplace.h"

#include "core/document.h"
#include "core/documentui.h"
#include "core/rowloops.h"
#include "core/settings.h"
#include "tools/toolmessages.h"

#include "ui_frmfindandreplace.h"

#include <QLineEdit>

#include <algorithm>

TfrmFindAndReplace* frmFindAndReplace = nullptr;

namespace {

// Tab indexes of tabMain. SetPage and SetCtrlsToTab compare against them, so they must follow the
// form's tab order.
enum { pgFind = 0, pgReplace = 1, pgGoTo = 2 };

// Long enough for any text pasted in; QLineEdit's default would cut it silently at 32767.
constexpr int MaxSearchLength = 1 << 20;

int DocumentCount()
{
    return Subtitles ? Subtitles->Count() : 0;
}

} // namespace

TfrmFindAndReplace::TfrmFindAndReplace(QWidget* parent) : QDialog(parent), ui(new Ui::frmFindAndReplace)
{
    ui->setupUi(this);
    ui->cbeFind->lineEdit()->setMaxLength(MaxSearchLength);
    ui->cbeReplace->lineEdit()->setMaxLength(MaxSearchLength);
    ui->cbeFind->setEditText(Options.SearchedText);
    ui->lyoOptions->hide();
    ui->btnMore->setProperty("tag", 0);
    ui->btnMore->setText(sMore);
    // When the language loader replaces sLess or sMore, the caption is picked again from the tag
    // (0 means collapsed).
    connect(this, &TfrmFindAndReplace::CaptionsChanged, this,
            [this] { ui->btnMore->setText(ui->btnMore->property("tag").toInt() == 0 ? sMore : sLess); });

    // Go to needs a row to go to: an empty document offers none.
    const int count = DocumentCount();
    // The maximum is at least 1, so std::clamp gets a valid range. With no rows the box shows 1
    // and is disabled; with 3 rows and row index 4 selected, it shows 3.
    ui->numGoTo->setMaximum(std::max(count, 1));
    ui->numGoTo->setValue(std::clamp(GridUI().Selected() + 1, 1, std::max(count, 1)));
    ui->numGoTo->setEnabled(count > 0);
    ui->btnGoTo->setEnabled(count > 0);

    connect(ui->tabMain, &QTabWidget::currentChanged, this, &TfrmFindAndReplace::tabMainChange);
    connect(ui->btnMore, &QPushButton::clicked, this, &TfrmFindAndReplace::btnMoreClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnFind, &QPushButton::clicked, this, &TfrmFindAndReplace::btnFindClick);
    connect(ui->btnFindNext, &QPushButton::clicked, this, &TfrmFindAndReplace::btnFindNextClick);
    connect(ui->btnReplace, &QPushButton::clicked, this, &TfrmFindAndReplace::btnReplaceClick);
    connect(ui->btnReplaceAll, &QPushButton::clicked, this, &TfrmFindAndReplace::btnReplaceAllClick);
    connect(ui->btnGoTo, &QPushButton::clicked, this, &TfrmFindAndReplace::btnGoToClick);
    SetCtrlsToTab(pgFind, false);
    adjustSize();
}

TfrmFindAndReplace::~TfrmFindAndReplace()
{
    delete ui;
}

void TfrmFindAndReplace::SetPage(int page)
{
    // setCurrentIndex on the page already shown emits no currentChanged, so the handler is called
    // directly to still move the controls and set focus.
    if (ui->tabMain->currentIndex() == page)
        tabMainChange(page);
    else
        ui->tabMain->setCurrentIndex(page);
}

void TfrmFindAndReplace::tabMainChange(int page)
{
    SetCtrlsToTab(page, page == pgGoTo);
}

void TfrmFindAndReplace::SetCtrlsToTab(int page, bool goTo)
{
    // The Go to page has its own controls, so it only takes focus and the shared controls stay
    // where they were.
    if (goTo) {
        ui->numGoTo->setFocus();
        return;
    }
    QWidget* target = page == pgReplace ? ui->tabReplace : ui->tabFind;
    auto* layout = static_cast<QBoxLayout*>(target->layout());
    // The shared controls move only when they sit on the other tab. They leave the old layout
    // before being inserted at the top of the new one.
    if (ui->lyoShared->parentWidget() != target) {
        ui->lyoShared->parentWidget()->layout()->removeWidget(ui->lyoShared);
        layout->insertWidget(0, ui->lyoShared);
        // On the replace page the toggle sits with the shared controls, above the replacement.
        if (page == pgReplace)
            ui->lyoSharedLayout->addWidget(ui->btnMore, 0, Qt::AlignLeft);
        else
            ui->lyoFindButtons->insertWidget(0, ui->btnMore);
        ui->lyoShared->show();
        ui->btnMore->show();
    }
    (page == pgReplace ? ui->btnReplace : ui->btnFind)->setDefault(true);
    ui->cbeFind->setFocus();
    // The last search is offered selected, so typing a new one replaces it.
    ui->cbeFind->lineEdit()->selectAll();
}

// Flips the expanded state kept in the tag, relabels the button and resizes the dialog to fit the
// options now shown or hidden.
void TfrmFindAndReplace::btnMoreClick()
{
    const bool expand = ui->btnMore->property("tag").toInt() == 0;
    ui->btnMore->setProperty("tag", expand ? 1 : 0);
    ui->btnMore->setText(expand ? sLess : sMore);
    ui->lyoOptions->setVisible(expand);
    adjustSize();
}

bool TfrmFindAndReplace::DoFind(bool replace, bool replaceAll)
{
    const QString text = ui->cbeFind->currentText();
    // The replacement and the preserve-case option are passed only for a replace. An empty search
    // text gets no message when nothing is found.
    const bool found = GridDoFind(text, ui->chkCaseSensitive->isChecked(), ui->rdoAll->isChecked(), replace,
        replace ? ui->cbeReplace->currentText() : QString(), replaceAll, replace && ui->chkPreserveCase->isChecked());
    if (!found && !text.isEmpty()) {
        // A long search text is shortened for the message only.
        const QString shown = text.size() > 60 ? text.left(57) + QStringLiteral("...") : text;
        // A 100-character text shows as its first 57 characters plus three dots, 60 in all.
        ToolMessage(this, sNotFound.arg(shown));
    }
    return found;
}

void TfrmFindAndReplace::btnFindClick()
{
    // Find closes the dialog whether or not a row matched; any not-found message comes first.
    DoFind(false, false);
    accept();
}

void TfrmFindAndReplace::btnFindNextClick()
{
    // The text as typed now, so a changed search steps on from the current row too.
    const QString text = ui->cbeFind->currentText();
    if (text.isEmpty())
        return;
    // This button leaves the dialog open. The text is kept for the next opening, and the main
    // window's Find next command is enabled before the search runs.
    Options.SearchedText = text;
    HostUI().SetFindNextEnabled(true);
    if (!GridDoFindNext(text))
        ToolMessage(this, sNotFound.arg(text.size() > 60 ? text.left(57) + QStringLiteral("...") : text));
}

void TfrmFindAndReplace::btnReplaceClick()
{
    // Replace and Replace all close only on a match, so a failed search can be corrected in place.
    if (DoFind(true, false))
        accept();
}

void TfrmFindAndReplace::btnReplaceAllClick()
{
    if (DoFind(true, true))
        accept();
}

void TfrmFindAndReplace::btnGoToClick()
{
    const int row = ui->numGoTo->value() - 1;
    // The spin box maximum was set when the dialog was built, so the row is checked again against
    // the current count.
    if (row < 0 || row >= DocumentCount())
        return;
    GridUI().SelectRow(row);
    GridUI().Repaint();
    EditorUI().UpdateSubtitlesValue();
    accept();
}
