#include "app/settingsdialog.h"

#include "app/autobackup.h"
#include "app/languages.h"
#include "app/languagetable.h"
#include "app/maineditor.h"
#include "app/mainform.h"
#include "app/toolactions.h"
#include "app/menumnemonics.h"
#include "app/messages.h"
#include "app/secrets.h"
#include "app/subtitlegrid.h"
#include "controls/listfill.h"
#include "core/settings.h"
#include "services/opensubtitlesapi.h"
#include "services/translateapi.h"
#include "tools/filedialogs.h"
#include "util/folders.h"
#include "ui_frmmain.h"
#include "util/globalization.h"
#include "util/inetutils.h"
#include "util/log.h"

#include "ui_frmsettings.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMouseEvent>

namespace {

const char* const OpenSubtitlesRegisterPage = "https://www.opensubtitles.org/newuser";

}  // namespace

TfrmSettings::TfrmSettings(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::frmSettings)
{
    ui->setupUi(this);
    setFixedSize(size());
    FormCreate();
    connect(ui->btnApply, &QPushButton::clicked, this, &TfrmSettings::btnApplyClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnExtractApp, &QToolButton::clicked, this, &TfrmSettings::btnExtractAppClick);
    connect(ui->btnSCapp, &QToolButton::clicked, this, &TfrmSettings::btnSCappClick);
    ui->lblOSRegister->installEventFilter(this);
}

TfrmSettings::~TfrmSettings()
{
    delete ui;
}

void TfrmSettings::FormCreate()
{
    ui->numNewSubtitleMS->setValue(static_cast<int>(std::min<uint32_t>(Options.NewSubtitleMS, INT32_MAX)));
    ui->numMinLenMS->setValue(static_cast<int>(std::min<uint32_t>(Options.MinDuration, INT32_MAX)));
    ui->numMaxLenMS->setValue(static_cast<int>(std::min<uint32_t>(Options.MaxDuration, INT32_MAX)));
    ui->numMaxLineLen->setValue(static_cast<int>(std::min<uint32_t>(Options.MaxLineLength, INT32_MAX)));
    ui->numShiftTimeMS->setValue(static_cast<int>(std::min<uint32_t>(Options.ShiftTime, INT32_MAX)));
    ui->numSubtitlePauseMS->setValue(static_cast<int>(std::min<uint32_t>(Options.SubtitlePause, INT32_MAX)));
    ui->numAutoBackup->setValue(Options.AutoBackup);
    ui->edtProhibitedChars->setText(Options.ProhibitedChars);
    ui->edtRepeatableChars->setText(Options.RepeatableChars);
    ui->chkDotsOnSplit->setChecked(Options.DotsOnSplit);
    ui->chkShowRecents->setChecked(Options.ShowAtStartup);
    ui->chkCheckForUpdates->setChecked(Options.CheckForUpdates);
    ui->chkWorkWithTags->setChecked(Options.WorkWithTags);
    ui->chkExtractAsk->setChecked(Options.AskToExtractWav);
    ui->edtExtractApp->setText(AudioExtract.FileName);
    ui->edtExtractParams->setText(AudioExtract.Params);
    ui->edtSCapp->setText(AudioExtract.SC);
    ui->edtNetUser->setText(Network.User);
    ui->edtNetKey->setText(Network.Key);
    ui->numNetPollSecs->setValue(Network.Poll);
    ui->edtNetAddress->setText(Options.NetworkAddress);
    ui->edtNetNamespace->setText(Options.NetworkNamespace);
    ui->edtUpdateURL->setText(Options.UpdateURL);
    ui->edtOSUser->setText(OpenSubtitles.User);
    ui->edtOSPass->setText(OpenSubtitles.Pass);
    ui->edtOSAddress->setText(DatabaseSettings().Address);
    ui->edtTranslatorAddress->setText(TranslatorSettings().Address);
    ui->edtTranslatorKey->setText(TranslatorSettings().AppId);
    // While a collaboration project is joined its login cannot change.
    ui->tabMain->setTabEnabled(ui->tabMain->indexOf(ui->tabNetwork), !Network.Online);
    GetLanguageFiles();
    ui->numVideoDblClick->setValue(Options.DblClickModeVal);
    ui->numVideoShiftDblClick->setValue(Options.ShiftDblClickModeVal);
    FillComboWithDblClickActions(ui->cboVideoDblClick, static_cast<int>(Options.DblClickMode));
    FillComboWithDblClickActions(ui->cboVideoShiftDblClick, static_cast<int>(Options.ShiftDblClickMode));
    Bind();
}

void TfrmSettings::GetLanguageFiles()
{
    const QDir folder(LanguageFolder());
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.xml")}, QDir::Files)) {
        const QString code = file.completeBaseName();
        FLangs << code;
        ui->cboLanguage->addItem(GetCultureDisplayName(code));
    }
    ui->cboLanguage->setCurrentIndex(static_cast<int>(FLangs.indexOf(Options.Language)));
}

QVariant TfrmSettings::ValueOf(const QWidget* control)
{
    if (auto* spin = qobject_cast<const QSpinBox*>(control))
        return spin->value();
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* check = qobject_cast<const QCheckBox*>(control))
        return check->isChecked();
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentIndex();
    return {};
}

void TfrmSettings::Bind()
{
    auto text = [](QString& field) { return [&field](const QVariant& v) { field = v.toString(); }; };
    auto flag = [](bool& field) { return [&field](const QVariant& v) { field = v.toBool(); }; };
    auto number = [](auto& field) {
        return [&field](const QVariant& v) { field = static_cast<std::remove_reference_t<decltype(field)>>(v.toInt()); };
    };
    auto mode = [](TDoubleClickMode& field) {
        return [&field](const QVariant& v) {
            if (v.toInt() >= 0)
                field = static_cast<TDoubleClickMode>(v.toInt());
        };
    };
    FBindings = {
        {ui->numNewSubtitleMS, number(Options.NewSubtitleMS)},
        {ui->numMinLenMS, number(Options.MinDuration)},
        {ui->numMaxLenMS, number(Options.MaxDuration)},
        {ui->numMaxLineLen, number(Options.MaxLineLength)},
        {ui->numShiftTimeMS, number(Options.ShiftTime)},
        {ui->numSubtitlePauseMS, number(Options.SubtitlePause)},
        {ui->numAutoBackup, number(Options.AutoBackup)},
        {ui->edtProhibitedChars, text(Options.ProhibitedChars)},
        {ui->edtRepeatableChars, text(Options.RepeatableChars)},
        {ui->chkDotsOnSplit, flag(Options.DotsOnSplit)},
        {ui->chkShowRecents, flag(Options.ShowAtStartup)},
        {ui->chkCheckForUpdates, flag(Options.CheckForUpdates)},
        {ui->chkWorkWithTags, flag(Options.WorkWithTags)},
        {ui->chkExtractAsk, flag(Options.AskToExtractWav)},
        {ui->edtExtractApp, text(AudioExtract.FileName)},
        {ui->edtExtractParams, text(AudioExtract.Params)},
        {ui->edtSCapp, text(AudioExtract.SC)},
        {ui->edtNetUser, text(Network.User)},
        {ui->edtNetKey, text(Network.Key)},
        {ui->numNetPollSecs, number(Network.Poll)},
        {ui->edtNetAddress, text(Options.NetworkAddress)},
        {ui->edtNetNamespace, text(Options.NetworkNamespace)},
        {ui->edtUpdateURL, text(Options.UpdateURL)},
        {ui->edtOSUser, text(OpenSubtitles.User)},
        {ui->edtOSPass, text(OpenSubtitles.Pass)},
        {ui->edtOSAddress, text(DatabaseSettings().Address)},
        {ui->edtTranslatorAddress, text(TranslatorSettings().Address)},
        {ui->edtTranslatorKey, text(TranslatorSettings().AppId)},
        {ui->cboVideoDblClick, mode(Options.DblClickMode)},
        {ui->numVideoDblClick, number(Options.DblClickModeVal)},
        {ui->cboVideoShiftDblClick, mode(Options.ShiftDblClickMode)},
        {ui->numVideoShiftDblClick, number(Options.ShiftDblClickModeVal)},
    };
    for (TBinding& b : FBindings)
        b.Filled = ValueOf(b.Control);
}

void TfrmSettings::btnApplyClick()
{
    // Only what differs from what the dialog showed is copied, so a value the boxes cannot show (out of
    // their range) survives an Apply that did not touch it.
    QList<const QWidget*> changed;
    for (const TBinding& b : FBindings) {
        const QVariant now = ValueOf(b.Control);
        if (now != b.Filled) {
            b.Store(now);
            changed << b.Control;
        }
    }
    // A secret typed here that no keyring keeps would last for this session only: the user is told,
    // and may keep it in the settings file instead.
    const struct {
        const QLineEdit* Edit;
        const char* Name;
        const char* Described;
    } secrets[] = {{ui->edtNetKey, SecretNetworkKey, "SecretNetworkKey"},
                   {ui->edtOSPass, SecretOpenSubtitlesPass, "SecretOpenSubtitlesPass"}};
    QStringList lost;
    for (const auto& s : secrets)
        if (changed.contains(s.Edit) && !s.Edit->text().isEmpty() && !SecretStore().Write(QLatin1String(s.Name), s.Edit->text()))
            lost << MessageText(s.Described);
    if (!lost.isEmpty() && !Options.SecretsInFile)
        Options.SecretsInFile = AskYesNo(this, MessageText("SecretsSessionOnly").arg(lost.join(QStringLiteral(", "))));
    const int language = ui->cboLanguage->currentIndex();
    if (language >= 0 && language < FLangs.size() && FLangs[language] != Options.Language) {
        Options.Language = FLangs[language];
        FLanguageChanged = true;
    }
    accept();
}

void TfrmSettings::ExtractAppChosen(const QString& fileName)
{
    ui->edtExtractApp->setText(fileName);
    const QString params = AudioExtractParamsFor(fileName);
    if (!params.isEmpty())
        ui->edtExtractParams->setText(params);
}

namespace {

// A program file, the dialog opening in the folder of the one set now.
QString AskProgram(QWidget* parent, const QString& current, const QStringList& filters)
{
    TFileDialogRequest request;
    request.TitleKey = "ChooseProgramTitle";
    request.Filters = filters;
    request.Start = QFileInfo(current).path();
    const QStringList names = AskFileNames(parent, request);
    return names.isEmpty() ? QString() : names.first();
}

} // namespace

void TfrmSettings::btnExtractAppClick()
{
    // "*" rather than "*.*": programs here have no dot in their names.
    const QString file = AskProgram(this, ui->edtExtractApp->text(), {LanguageFilter("Programs", QStringLiteral("*"))});
    if (!file.isEmpty())
        ExtractAppChosen(file);
}

void TfrmSettings::btnSCappClick()
{
    const QString file = AskProgram(this, ui->edtSCapp->text(),
                                    {QStringLiteral("ffprobe (ffprobe*)"), LanguageFilter("Programs", QStringLiteral("*"))});
    if (!file.isEmpty())
        ui->edtSCapp->setText(file);
}

void TfrmSettings::lblOSRegisterClick()
{
    OpenURL(QLatin1String(OpenSubtitlesRegisterPage));
}

bool TfrmSettings::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->lblOSRegister && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        lblOSRegisterClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void actSettingsExecute(TfrmMain& form)
{
    bool languageChanged = false;
    const int result = OpenToolDialog(OpenInstance<TfrmSettings>(), TLanguageLoader::Settings, -1,
                                      [&form] { return new TfrmSettings(&form); },
                                      [&languageChanged](TfrmSettings* dialog) {
                                          QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, &languageChanged] {
                                              languageChanged = dialog->LanguageChanged();
                                          });
                                      });
    if (result != QDialog::Accepted)
        return;
    if (form.Editor() && form.Editor()->Backup())
        form.Editor()->Backup()->EnableDisableAutoBackup();
    if (languageChanged)
        ReadLanguageForMain(&form, form.Grid()->Model(), LanguageFileName(Options.Language));
    else
        RefreshShiftCaptions(&form);
    AssignMenuMnemonics(form.Form()->mnuMain);
}
