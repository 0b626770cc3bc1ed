/*
 * Builds the start window, turns clicks on its buttons, labels and panels into a recorded choice,
 * and acts on that choice after the window has closed. The constructor lays out the icons and one
 * label per recent file. An event filter sends left-button releases on labels and panels to
 * lblMRUClick, ChooseAction or btnCloseClick, which store the choice and end the dialog. done
 * stores the "Show on startup" box on each way out. actSplashExecute copies the choice when
 * finished fires and then opens the file or triggers the action, while RunStartupWindows puts the
 * update check before the start window.
 */
#include "app/startwindow.h"

#include "app/languagetable.h"
#include "app/mainform.h"
#include "app/toolactions.h"
#include "app/updatecheck.h"
#include "app/version.h"
#include "controls/recentfiles.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "core/settings.h"

#include "ui_frmsplash.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QTimer>

namespace {

// Text colour for labels of recent files that still exist; MissingColour is for those that are
// gone.
const QColor ExistingColour(0x00, 0x00, 0x8B);
const QColor MissingColour(0x8B, 0x00, 0x00);

// Changes only the WindowText role of the label's current palette, the role a QLabel draws its
// text with.
void Paint(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

}  // namespace

// The recent list is held by value, so the index stored in each label's tag refers to this copy.
TfrmSplash::TfrmSplash(const QStringList& recentFiles, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , ui(new Ui::frmSplash)
    , FRecentFiles(recentFiles)
{
    // The designer layout must exist before FormCreate, which reaches its widgets.
    ui->setupUi(this);
    FormCreate();
}

TfrmSplash::~TfrmSplash()
{
    delete ui;
}

void TfrmSplash::FormCreate()
{
    ui->lblCUDR->setText(QLatin1String(ProductName));
    // Fixed size, because every recent-file label below is placed at fixed pixel coordinates.
    setFixedSize(509, 321);
    ui->chkShowAtStart->setChecked(Options.ShowAtStartup);
    // The button stays hidden but connected. Clicks on either panel reach the same slot through
    // eventFilter, and Escape ends the dialog through reject.
    ui->btnClose->hide();
    connect(ui->btnClose, &QPushButton::clicked, this, &TfrmSplash::btnCloseClick);

    // Theme icons, with the style's own where the desktop has no icon theme.
    const std::tuple<QToolButton*, const char*, QStyle::StandardPixmap> icons[] = {
        {ui->spdNew, "document-new", QStyle::SP_FileIcon},
        {ui->spdOpen, "document-open", QStyle::SP_DialogOpenButton},
        {ui->spdBatchConvert, "system-run", QStyle::SP_FileDialogDetailedView}};
    // QIcon::fromTheme returns the style's fallback when the theme has no icon of that name.
    for (const auto& [button, icon, fallback] : icons)
        button->setIcon(QIcon::fromTheme(QLatin1String(icon), style()->standardIcon(fallback)));
    // Each button only records the name of a main-window action; nothing runs until the dialog has
    // closed.
    connect(ui->spdNew, &QToolButton::clicked, this, [this] { ChooseAction(QStringLiteral("actSubtitleNew")); });
    connect(ui->spdOpen, &QToolButton::clicked, this, [this] { ChooseAction(QStringLiteral("actSubtitleLoad")); });
    connect(ui->spdBatchConvert, &QToolButton::clicked, this, [this] { ChooseAction(QStringLiteral("actBatchConvert")); });
    // These labels and panels take no clicks of their own; the filter turns their left-button
    // releases into the same choices as the buttons.
    for (QWidget* w : {static_cast<QWidget*>(ui->lblNew), static_cast<QWidget*>(ui->lblOpen),
                       static_cast<QWidget*>(ui->lblBatchConvert), static_cast<QWidget*>(ui->recLeft),
                       static_cast<QWidget*>(ui->recRight)})
        w->installEventFilter(this);

    // Labels go one row every 22 pixels below the first at 104, each tagged with its index: the
    // third file (i = 2) sits at y = 148.
    for (int i = 0; i < FRecentFiles.size(); ++i) {
        const QFileInfo file(FRecentFiles[i]);
        auto* label = new QLabel(ui->recRight);
        label->setObjectName(QStringLiteral("lblMRU%1").arg(i));
        label->setGeometry(35, 104 + 22 * i, 289, 17);
        // A file name is shown as it is, never read as markup.
        label->setTextFormat(Qt::PlainText);
        // Only the name shows; the folder goes into the tooltip with the platform's separators.
        label->setText(file.fileName());
        label->setToolTip(QDir::toNativeSeparators(file.path()));
        // lblMRUClick reads this tag back to find the file in FRecentFiles.
        label->setProperty("tag", i);
        // Existence is checked once, when the window is built.
        if (file.exists()) {
            label->setCursor(Qt::PointingHandCursor);
            Paint(label, ExistingColour);
        } else {
            QFont font = label->font();
            font.setStrikeOut(true);
            label->setFont(font);
            Paint(label, MissingColour);
            // The mark makes lblMRUClick ignore clicks on this label, which also gets no
            // pointing-hand cursor.
            label->setProperty("missing", true);
        }
        // Every label, missing or not, goes through the filter; the missing mark decides in
        // lblMRUClick.
        label->installEventFilter(this);
        FRecentLabels << label;
    }
}

// Only a left-button release counts. Any other event, or a release on an object not listed, goes
// on to QDialog.
bool TfrmSplash::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return QDialog::eventFilter(watched, event);
    if (watched == ui->lblNew)
        ChooseAction(QStringLiteral("actSubtitleNew"));
    else if (watched == ui->lblOpen)
        ChooseAction(QStringLiteral("actSubtitleLoad"));
    else if (watched == ui->lblBatchConvert)
        ChooseAction(QStringLiteral("actBatchConvert"));
    else if (watched == ui->recLeft || watched == ui->recRight)
        btnCloseClick();
    else if (auto* label = qobject_cast<QLabel*>(watched); label && FRecentLabels.contains(label))
        lblMRUClick(label);
    else
        return QDialog::eventFilter(watched, event);
    // The release is consumed, so the label or panel never handles it itself.
    return true;
}

void TfrmSplash::lblMRUClick(QLabel* label)
{
    // A file that is gone cannot be opened from here.
    if (label->property("missing").toBool())
        return;
    // A tag outside FRecentFiles chooses nothing.
    const int index = label->property("tag").toInt();
    if (index < 0 || index >= FRecentFiles.size())
        return;
    // accept ends the dialog through done, which saves the checkbox; the caller then reads
    // FChosenFile.
    FChosenFile = FRecentFiles[index];
    accept();
}

void TfrmSplash::ChooseAction(const QString& actionName)
{
    FChosenAction = actionName;
    accept();
}

void TfrmSplash::btnCloseClick()
{
    // Both choices stay empty, so actSplashExecute does nothing afterwards.
    reject();
}

// accept, reject, Escape and closing the window all end in done, so the checkbox is stored each
// time.
void TfrmSplash::done(int result)
{
    Options.ShowAtStartup = ui->chkShowAtStart->isChecked();
    QDialog::done(result);
}

void actSplashExecute(TfrmMain& form)
{
    QString chosenFile;
    QString chosenAction;
    OpenToolDialog(OpenInstance<TfrmSplash>(), TLanguageLoader::Splash, -1,
                   [&form] { return new TfrmSplash(MRU ? MRU->Items() : QStringList(), &form); },
                   [&](TfrmSplash* window) {
                       // Copies the choices when the dialog finishes; chosenFile and chosenAction
                       // are captured by reference and read once OpenToolDialog has returned.
                       QObject::connect(window, &QDialog::finished, window, [&, window] {
                           chosenFile = window->ChosenFile();
                           chosenAction = window->ChosenAction();
                       });
                   });
    // A chosen file wins over any action.
    if (!chosenFile.isEmpty()) {
        form.OpenSubtitleFile(chosenFile, 0, -1, true, false);
        return;
    }
    // Executed only while enabled, as the menu would.
    if (QAction* action = form.Action(chosenAction); action && action->isEnabled())
        action->trigger();
}

void RunStartupWindows(TfrmMain& form, bool anyArgument)
{
    // QPointer becomes null if the main window is destroyed before a deferred call runs, and both
    // lambdas test it first.
    QPointer<TfrmMain> main(&form);
    auto startWindow = [main, anyArgument] {
        // The start window is skipped when the option is off or any command-line argument was
        // given.
        if (main && Options.ShowAtStartup && !anyArgument)
            main->Action(QStringLiteral("actSplash"))->trigger();
    };
    // Parented to the main window, so it goes with it if it never finishes.
    auto* check = new TUpdateCheck(&form);
    QObject::connect(check, &TUpdateCheck::Finished, &form, [main, check, startWindow](const TUpdateInfo& info) {
        // deleteLater rather than delete, because the check is still emitting Finished.
        check->deleteLater();
        if (main && info.NewVersion)
            main->Action(QStringLiteral("actCheckForUpdates"))->trigger();
        startWindow();
    });
    // When Start reports a check under way, startWindow runs later from the Finished handler. The
    // engine's module version, or -1 without an engine, is passed along.
    if (Options.CheckForUpdates && check->Start(Options.UpdateURL, Engine ? Engine->ModuleVersion() : -1))
        return;
    // No check was started, either because the option is off or because Start refused, so the
    // object is deleted at once.
    delete check;
    // After the window has been painted, so the start window shows over it.
    QTimer::singleShot(0, &form, startWindow);
}
