/*
 * Runs the custom export dialog: lists the templates that load from the shipped and per-user
 * folders, copies the chosen one into editable fields, and turns those fields into
 * TCustomExportSettings for CustomExportText. The fields, not the loaded template, drive every
 * export, except that HTML escaping comes from the template held in FFormat. Preview, copy and
 * save all go through ExportText. Saving then checks the extension, whether the encoding can hold
 * the text, and whether the file already exists, before writing the encoded bytes in one commit.
 */
#include "tools/customformat.h"

#include "controls/listfill.h"
#include "core/subtitles.h"
#include "core/subtitletemplate.h"
#include "tools/customexport.h"
#include "tools/filedialogs.h"
#include "tools/toolmessages.h"
#include "util/codepage.h"
#include "util/folders.h"
#include "util/sysutils.h"

#include "ui_frmcustomformat.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QSet>
#include <QStringEncoder>

#include <map>

TfrmCustomFormat* frmCustomFormat = nullptr;

namespace {

// Per-user templates live under the user data folder; GetScriptsFiles reads this folder after the
// shipped one.
QString UserCustomFormatFolder()
{
    return UserDataFolder() + QStringLiteral("CustomFormats/");
}

// SaveToFile writes the listed code pages with a byte order mark; any other code page is written
// without one.
bool HasByteOrderMark(int32_t codePage)
{
    return codePage == 65001 || codePage == 1200 || codePage == 1201 || codePage == 12000 || codePage == 12001;
}

// The characters of the text the encoding cannot hold, each listed once (at most 20). One round trip
// of the whole text; when it differs, one pass probes each distinct character once.
QString Unencodable(const QString& text, const QByteArray& converter)
{
    QString missing;
    QStringEncoder encoder(converter.constData());
    QStringDecoder decoder(converter.constData());
    // Fast path: when the whole text survives encoding and decoding, nothing is missing and no
    // character is probed.
    if (QString(decoder.decode(encoder.encode(text))) == text)
        return missing;
    QSet<char32_t> probed;
    int found = 0;
    for (qsizetype i = 0; i < text.size() && found < 20; ++i) {
        // A surrogate pair is probed as one character; an unpaired surrogate is probed alone.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QStringView c = QStringView(text).mid(i, length);
        i += length - 1;
        const char32_t code = length == 2 ? QChar::surrogateToUcs4(c[0], c[1]) : c[0].unicode();
        // Line feeds are skipped, and the set keeps a repeated character from being probed or
        // listed twice. Example: in "aXa" with X not encodable, 'a' is probed once and passes, X
        // is listed, and the second 'a' is skipped.
        if (code == u'\n' || probed.contains(code))
            continue;
        probed.insert(code);
        // Fresh converters for each probe, so no state left by earlier characters affects the
        // check.
        QStringEncoder one(converter.constData());
        QStringDecoder oneBack(converter.constData());
        if (QString(oneBack.decode(one.encode(c))) != c) {
            missing += c;
            ++found;
        }
    }
    return missing;
}

} // namespace

TfrmCustomFormat::TfrmCustomFormat(const TQVSubtitles& subtitles, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::frmCustomFormat)
    , FSubtitles(subtitles)
    , FFormat(std::make_unique<TQVSubtitleCustomFormat>())
{
    ui->setupUi(this);
    FormCreate();
    // Connected after FormCreate, so the first template load in GetScriptsFiles happens through a
    // direct call rather than through this signal.
    connect(ui->cboScript, &QComboBox::currentIndexChanged, this, [this] { cboScriptChange(); });
    connect(ui->btnMore, &QPushButton::clicked, this, [this] { btnMoreClick(); });
    connect(ui->btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    // When the language loader changes sLess or sMore, the button caption follows the current
    // expanded state.
    connect(this, &TfrmCustomFormat::CaptionsChanged, this,
            [this] { ui->btnMore->setText(ui->btnMore->property("expanded").toBool() ? sLess : sMore); });
    connect(ui->btnCopy, &QPushButton::clicked, this, [this] { btnCopyClick(); });
    // The preview is rebuilt each time its page is shown, so it reflects any edits made to the
    // fields since.
    connect(ui->tabMain, &QTabWidget::currentChanged, this, [this] {
        if (ui->tabMain->currentWidget() == ui->tabPreview)
            RefreshPreview();
    });
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmCustomFormat::~TfrmCustomFormat()
{
    delete ui;
}

void TfrmCustomFormat::FormCreate()
{
    FillComboWithFPS(ui->cbeFPS, true);
    FillComboWithEncodings(ui->cboEncoding);
    ShowExpandedPages(false);
    ui->btnMore->setText(sMore);
    // The expanded flag lives on the button as a dynamic property, which btnMoreClick and the
    // caption handler both read.
    ui->btnMore->setProperty("expanded", false);
    GetScriptsFiles();
    adjustSize();
}

void TfrmCustomFormat::GetScriptsFiles()
{
    // Keyed by base name, with the user folder read second, so a user template replaces a shipped
    // one of the same name; only files whose probe load succeeds are listed.
    std::map<QString, QString> scripts; // sorted by name
    for (const QString& folder : {CustomFormatFolder(), UserCustomFormatFolder()}) {
        const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.cfp")}, QDir::Files, QDir::Name);
        for (const QFileInfo& file : files) {
            const TQVSubtitleCustomFormat probe(file.filePath(), true);
            if (probe.Success())
                scripts[file.completeBaseName()] = file.filePath();
        }
    }
    // Blocks currentIndexChanged while the list is rebuilt, so clearing and adding items does not
    // load templates one by one.
    const QSignalBlocker block(ui->cboScript);
    ui->cboScript->clear();
    FScriptFiles.clear();
    // Reset so that, if the first template fails to load, cboScriptChange drops back to no
    // selection.
    FScriptIndex = -1;
    for (const auto& [name, file] : scripts) {
        ui->cboScript->addItem(name);
        FScriptFiles.insert(name, file);
    }
    if (ui->cboScript->count() > 0) {
        ui->cboScript->setCurrentIndex(0);
        cboScriptChange();
    }
}

bool TfrmCustomFormat::cboScriptChange()
{
    const QString name = ui->cboScript->currentText();
    // The template is loaded into a temporary and replaces FFormat only on success, so a failed
    // load leaves FFormat and the fields as they were.
    auto format = std::make_unique<TQVSubtitleCustomFormat>(FScriptFiles.value(name), false);
    if (!format->Success()) {
        // The blocker keeps the restoring setCurrentIndex from calling this method again.
        const QSignalBlocker block(ui->cboScript);
        ui->cboScript->setCurrentIndex(FScriptIndex);
        ToolMessage(this, sTemplateNotLoaded.arg(name));
        return false;
    }
    FFormat = std::move(format);
    FScriptIndex = ui->cboScript->currentIndex();
    ui->edtTitle->setText(FFormat->Name);
    ui->edtExtension->setText(FFormat->Extension);
    ui->edtNewLineChar->setText(FFormat->NewLineChar);
    ui->edtTimeFormat->setText(FFormat->TimeFormat);
    ui->edtDecimalSeparator->setText(FFormat->DecSeparator);
    ui->cbeFPS->setCurrentText(SingleToStr(FFormat->FPS));
    ui->rdoTime->setChecked(FFormat->Time);
    ui->rdoFrames->setChecked(!FFormat->Time);
    // The editors get LF line ends; Parse turns any line end back into one '\n' when exporting.
    auto lines = [](QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); };
    ui->mmoHeader->setPlainText(lines(FFormat->Header));
    ui->mmoBody->setPlainText(lines(FFormat->Body));
    ui->mmoFooter->setPlainText(lines(FFormat->Footer));
    return true;
}

void TfrmCustomFormat::btnMoreClick()
{
    const bool expand = !ui->btnMore->property("expanded").toBool();
    ui->btnMore->setProperty("expanded", expand);
    ui->btnMore->setText(expand ? sLess : sMore);
    ShowExpandedPages(expand);
    if (expand)
        ui->tabMain->setCurrentWidget(ui->tabEditor);
    else
        ui->tabMain->setCurrentWidget(ui->tabGeneral);
    adjustSize();
}

void TfrmCustomFormat::ShowExpandedPages(bool expand)
{
    ui->tabMain->setTabVisible(ui->tabMain->indexOf(ui->tabEditor), expand);
    ui->tabMain->setTabVisible(ui->tabMain->indexOf(ui->tabPreview), expand);
}

// Reads every setting from the fields at call time, so unsaved edits are included.
std::optional<QString> TfrmCustomFormat::ExportText(int bodyRows)
{
    TCustomExportSettings settings;
    settings.TimeFormat = ui->edtTimeFormat->text();
    settings.NewLineChar = ui->edtNewLineChar->text();
    settings.FPSText = ui->cbeFPS->currentText();
    settings.Frames = ui->rdoFrames->isChecked();
    settings.EscapeHTML = FFormat->EscapeHTML;
    const float fps = StrToSingle(settings.FPSText, 0.0f);
    // The rate is required only for frame numbers or for a time format containing 'f' or 'F'.
    // Example: FPS text "abc" with time format "hh:mm:ss" passes and exports with 25.
    const bool usesRate = settings.Frames || settings.TimeFormat.contains(u'f', Qt::CaseInsensitive);
    // A failed parse gives 0, which is rejected here along with negative rates.
    if (usesRate && !(fps > 0.0f)) {
        ui->cbeFPS->setFocus();
        ToolMessage(this, sBadFrameRate.arg(settings.FPSText));
        return std::nullopt;
    }
    settings.FPS = fps > 0.0f ? fps : 25.0f;
    return CustomExportText(ui->mmoHeader->toPlainText(), ui->mmoBody->toPlainText(), ui->mmoFooter->toPlainText(),
                            settings, FSubtitles, bodyRows);
}

void TfrmCustomFormat::RefreshPreview()
{
    // Caps the preview at 50 subtitle blocks; the header and footer still describe the whole
    // document.
    constexpr int PreviewRows = 50;
    const std::optional<QString> text = ExportText(PreviewRows);
    // A failed export clears the preview after its message has been shown.
    ui->memPreview->setPlainText(text ? *text : QString());
}

bool TfrmCustomFormat::btnCopyClick()
{
    const std::optional<QString> text = ExportText();
    if (!text)
        return false;
    QGuiApplication::clipboard()->setText(*text);
    return true;
}

QString TfrmCustomFormat::OutputFileName(const QString& chosenName, QString* error) const
{
    // Accepts the extension typed as "txt", ".txt" or "*.txt": one leading '*' and then one
    // leading '.' are removed before the check.
    QString extension = ui->edtExtension->text().trimmed();
    if (extension.startsWith(u'*'))
        extension.remove(0, 1);
    if (extension.startsWith(u'.'))
        extension.remove(0, 1);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!plain.match(extension).hasMatch()) {
        if (error)
            *error = sBadExtension.arg(ui->edtExtension->text());
        return QString();
    }
    const QFileInfo info(chosenName);
    const QString base = info.fileName();
    const qsizetype dot = base.lastIndexOf(u'.');
    // The chosen name's last extension is replaced; a name whose only dot is its first character
    // is kept whole. Example: "dir/movie.srt" with "txt" becomes "dir/movie.txt", and ".notes"
    // becomes ".notes.txt".
    return info.dir().filePath((dot > 0 ? base.left(dot) : base) + u'.' + extension);
}

void TfrmCustomFormat::btnSaveClick()
{
    QString error;
    // Checks the extension with a dummy name before the file dialog opens, so the user is not
    // asked for a name that cannot be used.
    if (OutputFileName(QStringLiteral("x"), &error).isEmpty()) {
        ui->edtExtension->setFocus();
        ToolMessage(this, error);
        return;
    }
    // The trimmed field text, as typed, serves as the dialog's filter pattern.
    const QString pattern = ui->edtExtension->text().trimmed();
    // The overwrite question comes once the template's extension is on the name, from SaveToFile.
    TFileDialogRequest request;
    request.TitleKey = "SaveSubtitleTitle";
    request.Filters << QStringLiteral("%1 (%2)").arg(ui->edtTitle->text(), pattern);
    request.Mode = QFileDialog::AnyFile;
    request.Save = true;
    const QStringList names = AskFileNames(this, request);
    const QString name = names.isEmpty() ? QString() : names.first();
    if (name.isEmpty())
        return;
    if (SaveToFile(name))
        accept();
}

// The steps run in order: output name, converter, export, lost-character question, replace
// question, then write. Each failure stops before any file is touched.
bool TfrmCustomFormat::SaveToFile(const QString& chosenName)
{
    QString error;
    const QString fileName = OutputFileName(chosenName, &error);
    if (fileName.isEmpty()) {
        ui->edtExtension->setFocus();
        ToolMessage(this, error);
        return false;
    }

    const int32_t codePage = SelectedCodePage(ui->cboEncoding);
    const QByteArray converter = CodePageConverterName(codePage);
    // An empty converter name means the code page cannot be encoded here.
    if (converter.isEmpty()) {
        ToolMessage(this, sEncodingUnwritable.arg(ui->cboEncoding->currentText()));
        return false;
    }

    const std::optional<QString> exported = ExportText();
    if (!exported)
        return false;
    const QString& text = *exported;
    const QString missing = Unencodable(text, converter);
    if (!missing.isEmpty()
        && !ToolAskYesNo(this, sEncodingLoses
                                   .arg(ui->cboEncoding->currentText(), missing)))
        return false;

    if (QFileInfo::exists(fileName)
        && !ToolAskYesNo(this, sReplaceFile.arg(fileName)))
        return false;

    QStringEncoder encoder(converter.constData(), HasByteOrderMark(codePage) ? QStringConverter::Flag::WriteBom
                                                                           : QStringConverter::Flag::Default);
    const QByteArray bytes = encoder.encode(text);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file unchanged.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        ToolMessage(this, sUnableToSave.arg(fileName, file.errorString()));
        return false;
    }
    return true;
}
