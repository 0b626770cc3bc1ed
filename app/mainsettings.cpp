#include "app/mainsettings.h"

#include "app/autobackup.h"
#include "app/editorpanel.h"
#include "app/maineditor.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "app/secrets.h"
#include "app/subtitlegrid.h"
#include "core/settings.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <algorithm>
#include <climits>

namespace {

const char* const ColumnActions[7] = {"actViewColNum",      "actViewColPause", "actViewColShow", "actViewColHide",
                                      "actViewColDuration", "actViewColStyle", "actViewColActor"};
const int Columns[7] = {scNo, scPause, scShow, scHide, scDuration, scStyle, scActor};

bool Checked(const TfrmMain& form, const char* name)
{
    const QAction* a = form.Action(QLatin1String(name));
    return a && a->isChecked();
}

void Check(TfrmMain& form, const char* name, bool value)
{
    if (QAction* a = form.Action(QLatin1String(name)))
        a->setChecked(value);
}

TLayoutRect RectOf(const QWidget* w)
{
    const QRect r = w->geometry();
    return {static_cast<float>(r.x()), static_cast<float>(r.y()), static_cast<float>(r.width()), static_cast<float>(r.height())};
}

int Size(float value)
{
    return value > 0 && value < 100000 ? static_cast<int>(value) : 0;
}

}  // namespace

TWorkspaceLayout CaptureLayout(const TfrmMain& form)
{
    TWorkspaceLayout l;
    Ui::frmMain* ui = form.Form();
    if (form.Editor())
        for (int i = 0; i < 6; ++i)
            l.Colors[i] = TEditorPanel::Fill(form.Editor()->Panel()->recColor[i]);
    // The place the window returns to when it is not maximised.
    const QRect normal = form.isMaximized() || form.isFullScreen() ? form.normalGeometry() : form.geometry();
    l.MainX = form.isMaximized() ? normal.x() : form.x();
    l.MainY = form.isMaximized() ? normal.y() : form.y();
    l.MainW = normal.width();
    l.MainH = normal.height();
    l.Simple = Checked(form, "actViewSimpleMode");
    l.Editor = RectOf(ui->lyoEditor);
    l.Translator = Checked(form, "actTranslatorMode");
    l.Subtitles = RectOf(ui->lyoSubtitles);
    for (int i = 0; i < 7; ++i)
        l.Columns[i] = Checked(form, ColumnActions[i]);
    l.Visual = RectOf(ui->lyoVisual);
    l.Video = RectOf(ui->lyoVideo);
    l.VideoVisible = Checked(form, "actVideoPreview");
    l.AutoScroll = Checked(form, "actVideoAutoScroll");
    l.Waveform = RectOf(ui->lyoWaveform);
    l.WaveformVisible = Checked(form, "actWaveform");
    return l;
}

QRect PlaceOnScreens(const QRect& window, const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return window;
    const QRect* best = nullptr;
    long long bestArea = -1;
    for (const QRect& s : screens) {
        const QRect common = s.intersected(window);
        const long long area = common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = &s;
        }
    }
    if (bestArea <= 0) {
        long long nearest = LLONG_MAX;
        for (const QRect& s : screens) {
            const long long dx = std::max({0, s.left() - window.right(), window.left() - s.right()});
            const long long dy = std::max({0, s.top() - window.bottom(), window.top() - s.bottom()});
            if (dx * dx + dy * dy < nearest) {
                nearest = dx * dx + dy * dy;
                best = &s;
            }
        }
    }
    QRect r = window;
    r.setWidth(std::min(r.width(), best->width()));
    r.setHeight(std::min(r.height(), best->height()));
    r.moveLeft(std::clamp(r.left(), best->left(), best->right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), best->top(), best->bottom() - r.height() + 1));
    return r;
}

void ApplyLayout(TfrmMain& form, const TWorkspaceLayout& l)
{
    Ui::frmMain* ui = form.Form();
    if (l.HasColors && form.Editor())
        for (int i = 0; i < 6; ++i)
            TEditorPanel::SetFill(form.Editor()->Panel()->recColor[i], l.Colors[i]);
    if (l.HasMain) {
        if (l.MainW > 0 && l.MainH > 0) {
            QList<QRect> screens;
            for (QScreen* s : QGuiApplication::screens())
                screens << s->availableGeometry();
            const QRect r = PlaceOnScreens(QRect(l.MainX, l.MainY, l.MainW, l.MainH), screens);
            form.resize(r.size());
            form.move(r.topLeft());
        }
        Check(form, "actViewSimpleMode", l.Simple);
    }
    if (l.HasEditor)
        Check(form, "actTranslatorMode", l.Translator);
    if (l.HasSubtitles)
        for (int i = 0; i < 7; ++i) {
            form.SetColumnVisible(Columns[i], l.Columns[i]);
            Check(form, ColumnActions[i], l.Columns[i]);
        }
    if (l.HasVideo) {
        Check(form, "actVideoPreview", l.VideoVisible);
        Check(form, "actVideoAutoScroll", l.AutoScroll);
    }
    if (l.HasWaveform)
        Check(form, "actWaveform", l.WaveformVisible);
    if (WorkspaceMode == TWorkspaceMode::wsmAlternative)
        Check(form, "actViewWorkspaceAlternative", true);
    else
        Check(form, "actViewWorkspaceClassic", true);

    // Panel sizes: the three rows of the vertical splitter, placed by panel since the workspace decides
    // their order, then video beside waveform (both in the classic workspace only).
    if (l.HasVisual && l.HasSubtitles && l.HasEditor && Size(l.Subtitles.H) > 0) {
        QList<int> rows = ui->sptSplitterVideo->sizes();
        const std::pair<QWidget*, int> panels[] = {
            {ui->lyoVisual, Size(l.Visual.H)}, {ui->lyoSubtitles, Size(l.Subtitles.H)}, {ui->lyoEditor, Size(l.Editor.H)}};
        for (const auto& [panel, height] : panels)
            if (const int i = ui->sptSplitterVideo->indexOf(panel); i >= 0 && i < rows.size())
                rows[i] = height;
        ui->sptSplitterVideo->setSizes(rows);
    }
    if (WorkspaceMode == TWorkspaceMode::wsmClassic && l.HasVideo && l.HasWaveform && Size(l.Video.W) > 0
        && Size(l.Waveform.W) > 0)
        ui->sptSplitterVisual->setSizes({Size(l.Video.W), Size(l.Waveform.W)});
}

void ApplyLoadedOptions(TfrmMain& form)
{
    // The choice of what the video shows is a setting: it follows the actions from now on.
    const std::pair<const char*, TShowSubtitleMode> modes[] = {{"actSubtitleShowOriginal", TShowSubtitleMode::ssOriginal},
                                                               {"actSubtitleShowTranslation", TShowSubtitleMode::ssTranslation},
                                                               {"actSubtitleShowBoth", TShowSubtitleMode::ssBoth}};
    for (const auto& [name, mode] : modes)
        if (QAction* a = form.Action(QLatin1String(name)))
            QObject::connect(a, &QAction::toggled, &form, [mode = mode](bool on) {
                if (on)
                    Options.ShowSubtitleMode = mode;
            });

    const TShowSubtitleMode loaded = Options.ShowSubtitleMode;
    switch (loaded) {
    case TShowSubtitleMode::ssOriginal:
        Check(form, "actSubtitleShowOriginal", true);
        break;
    case TShowSubtitleMode::ssTranslation:
        Check(form, "actSubtitleShowTranslation", true);
        break;
    default:
        Check(form, "actSubtitleShowBoth", true);
    }
    if (QMenu* dictionaries = form.findChild<QMenu*>(QStringLiteral("mnuPopupMemoDictionary")))
        for (QAction* a : dictionaries->actions())
            a->setChecked(a->text() == Options.HunspellLang);
    if (form.Editor() && form.Editor()->Backup())
        form.Editor()->Backup()->EnableDisableAutoBackup();
}

QString SecretsNotKeptText(const QStringList& names)
{
    const std::pair<const char*, const char*> described[] = {{SecretNetworkKey, "SecretNetworkKey"},
                                                             {SecretOpenSubtitlesPass, "SecretOpenSubtitlesPass"},
                                                             {SecretTranslatorAppId, "SecretTranslatorAppId"}};
    QStringList secrets;
    for (const auto& [name, key] : described)
        if (names.contains(QLatin1String(name)))
            secrets << MessageText(key);
    return secrets.isEmpty() ? QString() : MessageText("SecretsNotKept").arg(secrets.join(QStringLiteral(", ")));
}
