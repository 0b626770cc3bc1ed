#include "app/settingsdialog.h"

#include "app/autobackup.h"
#include "app/languages.h"
#include "app/languagetable.h"
#include "app/maineditor.h"
#include "app/mainform.h"
#include "app/subtitlegrid.h"
#include "controls/listfill.h"
#include "core/settings.h"
#include "util/folders.h"
#include "util/globalization.h"
#include "util/inetutils.h"
#include "util/log.h"

#include "ui_frmmain.h"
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
    ui->edtOSUser->setText(OpenSubtitles.User);
    ui->edtOSPass->setText(OpenSubtitles.Pass);
    // While a collaboration project is joined its login cannot change.
    ui->tabMain->setTabEnabled(ui->tabMain->indexOf(ui->tabNetwork), !Network.Online);
    GetLanguageFiles();
    ui->numVideoDblClick->setValue(Options.DblClickModeVal);
    ui->numVideoShiftDblClick->setValue(Options.ShiftDblClickModeVal);
    FillComboWithDblClickActions(ui->cboVideoDblClick, static_cast<int>(Options.DblClickMode));
    FillComboWithDblClickActions(ui->cboVideoShiftDblClick, static_cast<int>(Options.ShiftDblClickMode));
    FFilled = Snapshot();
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

QList<QVariant> TfrmSettings::Snapshot() const
{
    QList<QVariant> values;
    for (QObject* child : findChildren<QObject*>()) {
        if (auto* spin = qobject_cast<QSpinBox*>(child))
            values << spin->value();
        else if (auto* edit = qobject_cast<QLineEdit*>(child))
            values << edit->text();
        else if (auto* check = qobject_cast<QCheckBox*>(child))
            values << check->isChecked();
        else if (auto* combo = qobject_cast<QComboBox*>(child))
            values << combo->currentIndex();
    }
    return values;
}

void TfrmSettings::btnApplyClick()
{
    // Only what differs from what the dialog showed is copied, so a value the boxes cannot show (out of
    // their range) survives an Apply that did not touch it.
    const QList<QVariant> now = Snapshot();
    qsizetype i = 0;
    auto changed = [&] { return i < now.size() && i < FFilled.size() && now[i] != FFilled[i]; };
    for (QObject* child : findChildren<QObject*>()) {
        const bool known = qobject_cast<QSpinBox*>(child) || qobject_cast<QLineEdit*>(child) ||
                           qobject_cast<QCheckBox*>(child) || qobject_cast<QComboBox*>(child);
        if (!known)
            continue;
        if (changed()) {
            const QString name = child->objectName();
            const QVariant v = now[i];
            const uint32_t n = v.toUInt();
            if (name == QLatin1String("numNewSubtitleMS")) Options.NewSubtitleMS = n;
            else if (name == QLatin1String("numMinLenMS")) Options.MinDuration = n;
            else if (name == QLatin1String("numMaxLenMS")) Options.MaxDuration = n;
            else if (name == QLatin1String("numMaxLineLen")) Options.MaxLineLength = n;
            else if (name == QLatin1String("numShiftTimeMS")) Options.ShiftTime = n;
            else if (name == QLatin1String("numSubtitlePauseMS")) Options.SubtitlePause = n;
            else if (name == QLatin1String("numAutoBackup")) Options.AutoBackup = static_cast<uint8_t>(n);
            else if (name == QLatin1String("edtProhibitedChars")) Options.ProhibitedChars = v.toString();
            else if (name == QLatin1String("edtRepeatableChars")) Options.RepeatableChars = v.toString();
            else if (name == QLatin1String("chkDotsOnSplit")) Options.DotsOnSplit = v.toBool();
            else if (name == QLatin1String("chkShowRecents")) Options.ShowAtStartup = v.toBool();
            else if (name == QLatin1String("chkCheckForUpdates")) Options.CheckForUpdates = v.toBool();
            else if (name == QLatin1String("chkWorkWithTags")) Options.WorkWithTags = v.toBool();
            else if (name == QLatin1String("chkExtractAsk")) Options.AskToExtractWav = v.toBool();
            else if (name == QLatin1String("edtExtractApp")) AudioExtract.FileName = v.toString();
            else if (name == QLatin1String("edtExtractParams")) AudioExtract.Params = v.toString();
            else if (name == QLatin1String("edtSCapp")) AudioExtract.SC = v.toString();
            else if (name == QLatin1String("edtNetUser")) Network.User = v.toString();
            else if (name == QLatin1String("edtNetKey")) Network.Key = v.toString();
            else if (name == QLatin1String("numNetPollSecs")) Network.Poll = static_cast<uint8_t>(n);
            else if (name == QLatin1String("edtOSUser")) OpenSubtitles.User = v.toString();
            else if (name == QLatin1String("edtOSPass")) OpenSubtitles.Pass = v.toString();
            else if (name == QLatin1String("cboVideoDblClick") && v.toInt() >= 0)
                Options.DblClickMode = static_cast<TDoubleClickMode>(v.toInt());
            else if (name == QLatin1String("numVideoDblClick")) Options.DblClickModeVal = static_cast<uint8_t>(n);
            else if (name == QLatin1String("cboVideoShiftDblClick") && v.toInt() >= 0)
                Options.ShiftDblClickMode = static_cast<TDoubleClickMode>(v.toInt());
            else if (name == QLatin1String("numVideoShiftDblClick")) Options.ShiftDblClickModeVal = static_cast<uint8_t>(n);
        }
        ++i;
    }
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

void TfrmSettings::btnExtractAppClick()
{
    // "*" rather than "*.*": programs here have no dot in their names.
    const QString file = QFileDialog::getOpenFileName(this, QString(), QFileInfo(ui->edtExtractApp->text()).path(),
                                                      QStringLiteral("Programs (*)"));
    if (!file.isEmpty())
        ExtractAppChosen(file);
}

void TfrmSettings::btnSCappClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), QFileInfo(ui->edtSCapp->text()).path(),
                                                      QStringLiteral("ffprobe (ffprobe*);;Programs (*)"));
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
    TfrmSettings dialog(&form);
    ReadLanguageFor(TLanguageLoader::Settings, &dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (form.Editor() && form.Editor()->Backup())
        form.Editor()->Backup()->EnableDisableAutoBackup();
    if (dialog.LanguageChanged())
        ReadLanguageForMain(&form, form.Grid()->Model(), LanguageFileName(Options.Language));
}
