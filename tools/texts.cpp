/*
 * Backs the texts dialog's two pages: letter-case conversion applied at once to a scope of rows,
 * and machine translation sent row by row through a TTranslateClient. Case conversion goes through
 * ConvertCaseOutsideTags, which converts the text with its "{...}" tags taken out and then puts
 * them back. A translation run is driven by GridDoLoopCB. ApplyTranslate translates one row and
 * counts tries and failures, CheckState updates the progress bar after each row and may ask
 * whether to go on after the first failure, and btnApplyClick reports the counts and FailureText's
 * reason at the end. While FRunning is set, Cancel, Escape and the close button cancel the run
 * instead of closing the dialog.
 */
#include "tools/texts.h"
#include "tools/toolmessages.h"

#include "ui_frmtexts.h"

#include "core/document.h"
#include "core/documentui.h"
#include "core/gridselection.h"
#include "core/itemprocs.h"
#include "core/rowloops.h"
#include "services/translateapi.h"
#include "util/strutils.h"

#include <QCloseEvent>
#include <QMessageBox>

#include <utility>

namespace {

QString Convert(const QString& text, TCaseConversion conversion)
{
    switch (conversion) {
    case TCaseConversion::Sentence: return SentenceCase(text);
    case TCaseConversion::Lower: return LowerCase(text);
    case TCaseConversion::Upper: return UpperCase(text);
    case TCaseConversion::Title: return TitleCase(text);
    case TCaseConversion::Inverse: return InvertCase(text);
    }
    // A value with no case of its own falls through and gets the text back unchanged.
    return text;
}

// A tag taken out of the text, braces included, kept to be put back at its offset.
struct TTagSpan {
    qsizetype Start; // in the text without tags
    QString Tag;
};

// A status of several lines: the label keeps the height its wrapped text takes, so the dialog grows
// for it rather than cutting it.
void ShowStatus(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setMinimumHeight(text.isEmpty() ? 0 : label->heightForWidth(label->width()));
}

} // namespace

QString ConvertCaseOutsideTags(const QString& text, TCaseConversion conversion)
{
    // Convert the text without its tags as one piece (sentence and title case look at neighbours),
    // then put the tags back where they stood.
    QString plain;
    std::vector<TTagSpan> tags;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == QLatin1Char('{')) {
            // A '{' with no '}' after it is not a tag: it stays in the plain text and is
            // converted.
            const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
            if (close >= 0) {
                // Example: "{\b1}hi {x}yo" gives plain "hi yo" with tags at offsets 0 and 3.
                tags.push_back({plain.size(), text.mid(i, close - i + 1)});
                i = close + 1;
                continue;
            }
        }
        plain += text[i++];
    }
    if (tags.empty())
        return Convert(text, conversion);
    const QString converted = Convert(plain, conversion);
    QString result;
    result.reserve(text.size());
    // Equal lengths mean each tag's offset in plain still marks the same place in converted, so
    // the tags splice straight back.
    if (converted.size() == plain.size()) {
        qsizetype from = 0;
        for (const TTagSpan& tag : tags) {
            result += QStringView(converted).mid(from, tag.Start - from);
            result += tag.Tag;
            from = tag.Start;
        }
        result += QStringView(converted).mid(from);
        return result;
    }
    // A conversion that changes lengths (ß → SS): convert the pieces between tags one by one.
    qsizetype from = 0;
    for (const TTagSpan& tag : tags) {
        // Piece by piece, the context across each tag is lost, but every tag stays at a true
        // boundary; two adjacent tags give an empty piece between them.
        result += Convert(plain.mid(from, tag.Start - from), conversion);
        result += tag.Tag;
        from = tag.Start;
    }
    result += Convert(plain.mid(from), conversion);
    return result;
}

// FTranslator has the dialog as its Qt parent, so it is deleted with the dialog.
TfrmTexts::TfrmTexts(QWidget* parent) : QDialog(parent), ui(new Ui::frmTexts), FTranslator(new TTranslateClient(this))
{
    ui->setupUi(this);
    ShowMessage = [this](const QString& text) {
        ToolMessageBox(this, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
    };
    AskGoOn = [this](const QString& text) {
        return ToolMessageBox(this, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
    // Index 0 is the text and 1 the translation; ApplyTranslate reads both combos by index.
    for (QComboBox* combo : {ui->cboInput, ui->cboOutput}) {
        combo->addItem(QStringLiteral("Original"));
        combo->addItem(QStringLiteral("Translation"));
    }
    ui->cboInput->setCurrentIndex(0);
    ui->cboOutput->setCurrentIndex(1);
    // With more than one row selected, the dialog starts on the selected subtitles.
    if (GridUI().GetSelectedRows().Count() > 1)
        ui->rdoSelectedSubtitles->setChecked(true);
    FillComboWithMsLangs(ui->cboSource, 7);
    FillComboWithMsLangs(ui->cboTranslation, 29);
    connect(ui->btnApply, &QPushButton::clicked, this, &TfrmTexts::btnApplyClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmTexts::btnCancelClick);
    // When the language loader replaces sCancel or sClose, the button takes the one that fits
    // whether a run is going.
    connect(this, &TfrmTexts::CaptionsChanged, this, [this] { ui->btnCancel->setText(FRunning ? sCancel : sClose); });
}

TfrmTexts::~TfrmTexts()
{
    delete ui;
}

void TfrmTexts::FillComboWithMsLangs(QComboBox* combo, int position)
{
    combo->clear();
    // ApplyTranslate uses the combo index to index MsLangCodes, so the names must be added in the
    // same order, one per code.
    for (const char* name : MsLangNames)
        combo->addItem(QString::fromLatin1(name));
    combo->setCurrentIndex(position);
}

uint8_t TfrmTexts::Scope() const
{
    if (ui->rdoSelectedSubtitles->isChecked())
        return lsSelected;
    if (ui->rdoFromCurrent->isChecked())
        return lsFromCurrent;
    return lsAll;
}

TCaseConversion TfrmTexts::ChosenCase() const
{
    if (ui->rdoLowercase->isChecked())
        return TCaseConversion::Lower;
    if (ui->rdoUppercase->isChecked())
        return TCaseConversion::Upper;
    if (ui->rdoTitle->isChecked())
        return TCaseConversion::Title;
    if (ui->rdoInverse->isChecked())
        return TCaseConversion::Inverse;
    return TCaseConversion::Sentence;
}

void TfrmTexts::ApplyConvertCase(TSubtitleItem& item) const
{
    const TCaseConversion conversion = ChosenCase();
    // The text and the translation are converted with the same choice.
    ApplyText(item, ConvertCaseOutsideTags(item.Text, conversion), ConvertCaseOutsideTags(item.Translation, conversion));
}

void TfrmTexts::ApplyTranslate(TSubtitleItem& item)
{
    const bool fromText = ui->cboInput->currentIndex() == 0;
    const QString source = fromText ? item.Text : item.Translation;
    // An empty source is not sent and not counted as tried, so FTried counts only rows sent to the
    // service.
    if (source.isEmpty())
        return;
    ++FTried;
    const std::optional<QString> answer = FTranslator->TranslateText(
        source, QString::fromLatin1(MsLangCodes[ui->cboSource->currentIndex()]),
        QString::fromLatin1(MsLangCodes[ui->cboTranslation->currentIndex()]));
    // A failed, aborted or empty answer leaves the row as it was.
    if (!answer || answer->isEmpty()) {
        ++FFailed;
        // Read and cleared by CheckState after this row.
        FRowFailed = true;
        // has_value tells an empty answer from a failed request, so FailureText can name which one
        // happened.
        FLastEmpty = answer.has_value();
        return;
    }
    if (ui->cboOutput->currentIndex() == 0)
        item.Text = *answer;
    else
        item.Translation = *answer;
}

QString TfrmTexts::FailureText() const
{
    if (FLastEmpty)
        return sTranslateEmpty;
    const TTranslateFailure& failure = FTranslator->LastFailure();
    // The details come from the server (a redirect's target) or the network: a long one is cut.
    const QString detail = CutForDisplay(failure.Detail, 200, 1);
    const auto with = [&detail](QString text) { return text.replace(QLatin1String("%s"), detail); };
    switch (failure.Outcome) {
    // Ok with a failure means the service answered but the answer was not taken as a translation.
    case THttpOutcome::Ok: return sTranslateGarbled;
    case THttpOutcome::BadAddress: return with(sTranslateBadAddress);
    case THttpOutcome::TimedOut: return with(sTranslateTimedOut);
    case THttpOutcome::Redirected: return with(sTranslateRedirected);
    case THttpOutcome::CertificateRefused: return with(sTranslateCertificate);
    case THttpOutcome::HttpError: return with(sTranslateHttpError);
    case THttpOutcome::TooLarge: return with(sTranslateTooLarge);
    case THttpOutcome::Cancelled:
    // Cancelled, NetworkError and any value not listed end in the no-connection message, with the
    // detail in parentheses.
    case THttpOutcome::NetworkError: break;
    }
    return sNoInternet + QLatin1String(" (") + detail + QLatin1Char(')');
}

void TfrmTexts::CheckState(int index, int total, bool& cancel)
{
    ui->prbTranslate->setMaximum(total);
    ui->prbTranslate->setValue(index);
    // The first failure of a run is told at once while rows are left: a server that does not answer
    // would otherwise be waited for once per row before anything is said.
    if (std::exchange(FRowFailed, false) && FFailed == 1 && index < total && !FCancel) {
        QString question = sTranslateGoOn;
        if (!AskGoOn(question.replace(QLatin1String("%s"), FailureText()))) {
            FCancel = true;
            // Marks that the stop came from this question, so the final status still gives the
            // reason.
            FStoppedAtFailure = true;
        }
    }
    // A true cancel tells the row loop to stop.
    cancel = FCancel;
}

void TfrmTexts::btnApplyClick()
{
    // A run already going is not started again.
    if (FRunning)
        return;
    if (ui->tabMain->currentIndex() == 0) {
        // Case conversion, page 0, runs over the scope and closes the dialog at once.
        GridDoLoop([this](TSubtitleItem& item) { ApplyConvertCase(item); }, Scope(), true);
        accept();
        return;
    }
    ShowStatus(ui->lblTranslateStatus, QString());
    if (!TTranslateClient::Configured()) {
        ShowMessage(sNotConfigured);
        return;
    }
    // Every counter and flag is reset so that the first-failure question and the final report
    // concern this run only.
    FRunning = true;
    FCancel = false;
    FFailed = 0;
    FTried = 0;
    FLastEmpty = false;
    FRowFailed = false;
    FStoppedAtFailure = false;
    // Controls that would change the run's settings are disabled while it lasts; Cancel stays
    // active to stop it.
    ui->btnApply->setEnabled(false);
    ui->tabMain->setEnabled(false);
    ui->grpApplyIn->setEnabled(false);
    ui->btnCancel->setText(sCancel);
    GridDoLoopCB([this](TSubtitleItem& item) { ApplyTranslate(item); },
                 [this](int index, int total, bool& cancel) { CheckState(index, total, cancel); }, Scope(), true);
    EditorUI().UpdateSubtitlesValue();
    ui->btnCancel->setText(sClose);
    ui->btnApply->setEnabled(true);
    ui->tabMain->setEnabled(true);
    ui->grpApplyIn->setEnabled(true);
    FRunning = false;
    // Not one row translated: the message says what failed.
    if (!FCancel && FTried > 0 && FFailed == FTried)
        ShowMessage(FailureText());
    if (FFailed > 0) {
        QString text = sNotTranslated;
        // The first "%d" gets the failures and the second the rows tried: 3 failed of 10 gives "3
        // of 10 rows could not be translated.".
        text.replace(text.indexOf(QLatin1String("%d")), 2, QString::number(FFailed));
        text.replace(text.indexOf(QLatin1String("%d")), 2, QString::number(FTried));
        // The reason is left out only when the user stopped the run with Cancel; a stop at the
        // go-on question keeps it.
        ShowStatus(ui->lblTranslateStatus, FCancel && !FStoppedAtFailure ? text : text + QLatin1Char(' ') + FailureText());
    }
}

void TfrmTexts::btnCancelClick()
{
    if (!FRunning) {
        reject();
        return;
    }
    // FCancel stops the loop at its next check; Abort is asked to end the request in progress.
    FCancel = true;
    FTranslator->Abort();
}

void TfrmTexts::reject()
{
    // Escape during a run cancels it; the dialog closes only when idle.
    if (FRunning) {
        btnCancelClick();
        return;
    }
    QDialog::reject();
}

void TfrmTexts::closeEvent(QCloseEvent* event)
{
    if (FRunning) {
        btnCancelClick();
        // Ignoring the event keeps the window open until the run has stopped.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
