/*
 * Runs the subtitle-database dialog, which either imports a found subtitle into the document or
 * exports the document, depending on the direction chosen at construction. Each service call is
 * synchronous and goes through RunCall and Wait, which set FBusy and turn the controls off while
 * the call runs. Close during a call only sets FCloseRequested and aborts the client, and RunCall
 * closes the dialog once the call has returned. The login starts after the window first shows,
 * Apply is enabled only after a successful login, and done logs out within a short deadline.
 */
#include "tools/opensubtitlesdialog.h"
#include "tools/toolmessages.h"

#include "ui_frmopensubtitles.h"

#include "controls/listfill.h"
#include "core/document.h"
#include "core/settings.h"
#include "util/globalization.h"
#include "util/strutils.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int EnglishRow = 119;
// The log-out on closing is a courtesy to the service: the window does not wait longer for it.
constexpr int LogOutDeadlineMs = 800;

} // namespace

TfrmOpenSubtitles::TfrmOpenSubtitles(TDirection direction, QWidget* parent)
    : QDialog(parent), ui(new Ui::frmOpenSubtitles), FClient(QStringLiteral("Cuewright"))
{
    ui->setupUi(this);
    // These hooks replace the message, confirmation and file boxes, so tests can answer them.
    ShowMessage = [this](const QString& text) { QMessageBox::information(this, ToolMessageTitle(), text); };
    Confirm = [this](const QString& question) {
        return QMessageBox::warning(this, ToolMessageTitle(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
    ChooseMovie = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Open subtitle"), QString(),
                                            QStringLiteral("Videos (*.avi *.mkv *.wmv *.mpg *.mpeg *.divx *.mp4 *.asf "
                                                           "*.flv *.mov *.m4v *.vob *.ogv *.webm *.ts *.m2ts)"));
    };

    FillComboWithFPS(ui->cboExFPS, false);
    // The document's frame rate where the list has it.
    for (int i = 0; i < ui->cboExFPS->count(); ++i)
        if (qFuzzyCompare(ui->cboExFPS->itemData(i).toFloat(), Options.FPS))
            ui->cboExFPS->setCurrentIndex(i);
    FillComboWithEncodings(ui->cboExEncoding);
    QStringList languages;
    ISO_639_2FillTStrings(languages);
    ui->cboExLang->addItems(languages);
    // EnglishRow is a fixed position in the list that ISO_639_2FillTStrings produces.
    ui->cboExLang->setCurrentIndex(EnglishRow);

    const QFileInfo document(SubtitleInfo.Original.FileName);
    // The document's complete base name keeps any inner dots: "film.en.sub" gives "film.en.srt"
    // and the release "film.en".
    ui->edtExFile->setText(document.completeBaseName() + QStringLiteral(".srt"));
    ui->edtExRelease->setText(document.completeBaseName());

    // One direction per opening: the other page is not offered.
    const bool import = direction == TDirection::Import;
    ui->tabMain->setCurrentIndex(import ? 0 : 1);
    ui->tabMain->setTabVisible(import ? 1 : 0, false);
    ui->btnApply->setText(import ? QStringLiteral("Import") : QStringLiteral("Export"));
    // Apply stays off until LogIn succeeds.
    ui->btnApply->setEnabled(false);

    connect(ui->btnFind, &QPushButton::clicked, this, &TfrmOpenSubtitles::btnFindClick);
    connect(ui->edtSubtitle, &QLineEdit::returnPressed, this, &TfrmOpenSubtitles::btnFindClick);
    connect(ui->btnApply, &QPushButton::clicked, this, &TfrmOpenSubtitles::btnApplyClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmOpenSubtitles::reject);
    connect(ui->btnExIMDB, &QToolButton::clicked, this, &TfrmOpenSubtitles::btnExIMDBClick);
    connect(ui->btnExMovie, &QToolButton::clicked, this, &TfrmOpenSubtitles::btnExMovieClick);
    connect(ui->grdInfo, &QTableWidget::cellDoubleClicked, this, &TfrmOpenSubtitles::btnApplyClick);
}

TfrmOpenSubtitles::~TfrmOpenSubtitles()
{
    delete ui;
}

void TfrmOpenSubtitles::SetStatus(const QString& text)
{
    // Statuses quote the server (a fault string): a long one is cut, so the window keeps its size.
    ui->lblStatus->setText(CutForDisplay(text));
    // Calls run synchronously right after the status is set, so the label is repainted at once,
    // before the call starts.
    ui->lblStatus->repaint();
}

void TfrmOpenSubtitles::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The login waits for the service: the window shows first and says what it is doing.
    if (!FLoginStarted)
        QTimer::singleShot(0, this, &TfrmOpenSubtitles::LogIn);
}

void TfrmOpenSubtitles::Wait(const QString& status, const std::function<void()>& call)
{
    // Everything that would start another call is off until this one has returned; Close stays live.
    SetStatus(status);
    FBusy = true;
    ui->tabMain->setEnabled(false);
    // Apply is restored to its earlier state rather than turned on, so a session that never logged
    // in keeps Apply off.
    const bool applyEnabled = ui->btnApply->isEnabled();
    ui->btnApply->setEnabled(false);
    // For Close to find FBusy set, the client must handle window events while this call runs.
    call();
    FBusy = false;
    ui->tabMain->setEnabled(true);
    ui->btnApply->setEnabled(applyEnabled);
}

bool TfrmOpenSubtitles::RunCall(const QString& status, const std::function<void()>& call)
{
    Wait(status, call);
    if (FCloseRequested) {
        // QDialog::reject calls the virtual done, which runs with FBusy clear and FCloseRequested
        // set, so no log-out is tried. The false result tells the caller to stop at once and leave
        // the results alone.
        QDialog::reject();
        return false;
    }
    return true;
}

void TfrmOpenSubtitles::LogIn()
{
    if (FLoginStarted)
        return;
    FLoginStarted = true;
    if (!TQVOpenSubtitlesAPI::Configured()) {
        SetStatus(QStringLiteral("The subtitle database is not configured: enter its address in Settings, page "
                                 "\"Import/Export\", field \"Server address\" under \"OpenSubtitles.org\"."));
        return;
    }
    if (TQVOpenSubtitlesAPI::SendsInClear()
        && !Confirm(QStringLiteral("The subtitle database's address is not encrypted (%1): your password would travel "
                                   "in clear text. Log in anyway?")
                        .arg(QUrl(DatabaseSettings().Address.trimmed()).host()))) {
        SetStatus(QStringLiteral("Not logged in: the password would have been sent unencrypted."));
        return;
    }
    if (!RunCall(QStringLiteral("Logging in..."),
                 [this] { FLoggedIn = FClient.LogIn(OpenSubtitles.User, OpenSubtitles.Pass, QStringLiteral("en")); }))
        return;
    SetStatus(FClient.LastStatus);
    // Import and Export both depend on a live session, so Apply follows the login result.
    ui->btnApply->setEnabled(FLoggedIn);
}

void TfrmOpenSubtitles::btnFindClick()
{
    if (FBusy || !TQVOpenSubtitlesAPI::Configured())
        return;
    std::optional<TQVOSSearchList> found;
    if (!RunCall(QStringLiteral("Searching..."),
                 [&] { found = FClient.SearchSubtitles(ui->edtLang->text(), ui->edtSubtitle->text()); }))
        return;
    // A failed search stores no list, and Import then refuses every row.
    FResult = std::move(found);
    SetStatus(FClient.LastStatus);
    ui->grdInfo->clearContents();
    if (FResult) {
        ui->grdInfo->setRowCount(static_cast<int>(FResult->size()));
        for (int row = 0; row < FResult->size(); ++row)
            ui->grdInfo->setItem(row, 0, new QTableWidgetItem(CutForDisplay(FResult->at(row).Data1, 300, 1)));
        if (!FResult->isEmpty())
            ui->grdInfo->selectRow(0);
    }
}

void TfrmOpenSubtitles::btnApplyClick()
{
    if (FBusy || !ui->btnApply->isEnabled())
        return;
    if (ui->tabMain->currentWidget() == ui->tabImport)
        Import();
    else
        Export();
}

void TfrmOpenSubtitles::Import()
{
    const int row = ui->grdInfo->currentRow();
    // The grid can keep empty rows from an earlier search, so the row is checked against the
    // stored list.
    if (!FResult || row < 0 || row >= FResult->size())
        return;
    std::optional<QString> text;
    // Data1 is the text shown in the grid and Data2 is the download link.
    const QString link = FResult->at(row).Data2;
    if (!RunCall(QStringLiteral("Downloading..."), [&] { text = FClient.DownloadSubtitle(link); }))
        return;
    if (!text) {
        SetStatus(FClient.LastStatus);
        // The status text goes both to the label and to a message box, cut in both places.
        ShowMessage(CutForDisplay(FClient.LastStatus));
        return;
    }
    SetStatus(QString());
    // The open road says itself when the text is no subtitle; the document then stays as it was.
    if (OpenText && OpenText(*text))
        accept();
}

QString TfrmOpenSubtitles::IMDbId(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // The IMDb box holds entries of the form "id: title", so "12345: Some Film" gives "12345";
    // typed text with no colon is used as it is.
    return colon >= 0 ? text.left(colon) : text;
}

void TfrmOpenSubtitles::Export()
{
    // The first required field that is empty takes the focus, and nothing is sent.
    for (QWidget* required : {static_cast<QWidget*>(ui->cbeExIMDB), static_cast<QWidget*>(ui->edtExRelease),
                              static_cast<QWidget*>(ui->edtExFile), static_cast<QWidget*>(ui->edtExMovie)}) {
        const QString text = required == ui->cbeExIMDB ? ui->cbeExIMDB->currentText()
                                                       : static_cast<QLineEdit*>(required)->text();
        if (text.isEmpty()) {
            required->setFocus();
            return;
        }
    }
    const QString imdb = IMDbId(ui->cbeExIMDB->currentText());
    const QString subtitle = Subtitles->ToText();
    const QString fileName = ui->edtExFile->text();
    const QString movieFull = ui->edtExMovie->text();
    const QString movieName = QFileInfo(movieFull).fileName();
    const QString language = ISO_639_2CodeFromIndex(ui->cboExLang->currentIndex());
    const QString fps = ui->cboExFPS->currentText();
    const int codePage = SelectedCodePage(ui->cboExEncoding);

    bool fresh = false;
    if (!RunCall(QStringLiteral("Checking db..."), [&] {
            fresh = FClient.TryUploadSubtitles(subtitle, fileName, movieName, movieFull, language, fps, codePage);
        }))
        return;
    // A false result with the status "200 OK" means the service already holds this subtitle; any
    // other status is a failure and is shown as it came.
    if (!fresh) {
        SetStatus(FClient.LastStatus);
        ShowMessage(FClient.LastStatus == QLatin1String("200 OK") ? QStringLiteral("Oh! Already in db!") : CutForDisplay(FClient.LastStatus));
        return;
    }
    bool uploaded = false;
    // The service takes these flags as "-1" for yes and "0" for no.
    const QString hi = ui->chkExHI->isChecked() ? QStringLiteral("-1") : QStringLiteral("0");
    const QString hd = ui->chkExHD->isChecked() ? QStringLiteral("-1") : QStringLiteral("0");
    if (!RunCall(QStringLiteral("Uploading subtitle..."), [&] {
            uploaded = FClient.UploadSubtitles(subtitle, fileName, movieName, movieFull, language,
                                               ui->edtExRelease->text(), imdb, ui->mmoExComment->toPlainText(), hi, hd,
                                               fps, codePage);
        }))
        return;
    SetStatus(FClient.LastStatus);
    ShowMessage(uploaded ? QStringLiteral("Subtitle uploaded!") : CutForDisplay(FClient.LastStatus));
}

void TfrmOpenSubtitles::btnExIMDBClick()
{
    if (FBusy)
        return;
    if (ui->cbeExIMDB->currentText().isEmpty()) {
        ui->cbeExIMDB->setFocus();
        return;
    }
    if (!TQVOpenSubtitlesAPI::Configured())
        return;
    std::optional<TQVOSSearchList> movies;
    const QString query = ui->cbeExIMDB->currentText();
    if (!RunCall(QStringLiteral("Searching..."), [&] { movies = FClient.SearchMoviesOnIMDB(query); }))
        return;
    SetStatus(FClient.LastStatus);
    if (movies && !movies->isEmpty()) {
        // Blocking the box's signals keeps clearing and refilling it from firing its change
        // handlers.
        const QSignalBlocker block(ui->cbeExIMDB);
        ui->cbeExIMDB->clear();
        for (const TQVOSSearchItem& movie : *movies)
            ui->cbeExIMDB->addItem(CutForDisplay(movie.Data1 + QStringLiteral(": ") + movie.Data2, 300, 1));
        ui->cbeExIMDB->setCurrentIndex(0);
    }
}

void TfrmOpenSubtitles::btnExMovieClick()
{
    // A cancelled file box returns an empty path, and the field then keeps its earlier value.
    const QString file = ChooseMovie ? ChooseMovie() : QString();
    if (!file.isEmpty())
        ui->edtExMovie->setText(file);
}

void TfrmOpenSubtitles::reject()
{
    // Close during a call stops it; the dialog closes once the call has returned.
    if (FBusy) {
        FCloseRequested = true;
        FClient.Abort();
        // RunCall finishes the close once the aborted call has returned.
        return;
    }
    QDialog::reject();
}

void TfrmOpenSubtitles::done(int result)
{
    if (FBusy) {
        // Esc or any other close during a call is deferred in the same way as Close.
        reject();
        return;
    }
    // A session closed by a cancelled call is not logged out: the service may be gone. The log-out
    // has a short deadline, and a second Close stops it at once.
    if (FLoggedIn && !FCloseRequested) {
        // Clearing the flag first means the session is logged out at most once, even if done is
        // reached again.
        FLoggedIn = false;
        FClient.SetDeadline(LogOutDeadlineMs);
        // Wait sets FBusy, so a second Close during the log-out goes to reject and aborts it at
        // once.
        Wait(QStringLiteral("Logging out..."), [this] { FClient.LogOut(); });
    }
    QDialog::done(result);
}
