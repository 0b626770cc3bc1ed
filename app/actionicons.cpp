#include "app/actionicons.h"

#include "util/folders.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QIconEngine>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

namespace {

struct TActionIcon {
    const char* Action;
    const char* Icon;
};

const TActionIcon Icons[] = {
    {"actSubtitleNew", "document-new"},
    {"actSubtitleLoad", "document-open"},
    {"actSubtitleSave", "document-save"},
    {"actSubtitleSaveAs", "document-save-as"},
    {"actClose", "document-close"},
    {"actExit", "application-exit"},
    {"actUndo", "edit-undo"},
    {"actRedo", "edit-redo"},
    {"actCut", "edit-cut"},
    {"actCopy", "edit-copy"},
    {"actPaste", "edit-paste"},
    {"actSubtitleInsert", "list-add"},
    {"actSubtitleDelete", "edit-delete"},
    {"actSubtitleSelectAll", "edit-select-all"},
    {"actSubtitleSort", "view-sort-ascending"},
    {"actSetFormatBold", "format-text-bold"},
    {"actSetFormatItalic", "format-text-italic"},
    {"actSetFormatUnderline", "format-text-underline"},
    {"actSetFormatStrikeout", "format-text-strikethrough"},
    {"actSubtitleAlignLeft", "format-justify-left"},
    {"actSubtitleAlignCenter", "format-justify-center"},
    {"actSubtitleAlignRight", "format-justify-right"},
    {"actTranslatorMode", "preferences-desktop-locale"},
    {"actFind", "edit-find"},
    {"actFindAndReplace", "edit-find-replace"},
    {"actGoTo", "go-jump"},
    {"actSpellCheck", "tools-check-spelling"},
    {"actVideoPreview", "video-display"},
    {"actWaveform", "audio-x-generic"},
    {"actSettings", "preferences-system"},
    {"actVideoOpen", "video-x-generic"},
    {"actVideoPlay", "media-playback-start"},
    {"actVideoStop", "media-playback-stop"},
    {"actVideoRewind", "media-seek-backward"},
    {"actVideoForward", "media-seek-forward"},
    {"actVideoAutoScroll", "go-down"},
    {"actSubtitleSetInitialTime", "media-skip-backward"},
    {"actSubtitleSetFinalTime", "media-skip-forward"},
    {"actVideoStartSubtitle", "media-record"},
    {"actVideoEndSubtitle", "list-add"},
    {"actSyncPointFirst", "appointment-new"},
    {"actSyncPointLast", "appointment-soon"},
    {"actSyncPointAdd", "mark-location"},
    {"actVideoVolume", "audio-volume-muted"},
    {"actWaveformZoomIn", "zoom-in"},
    {"actWaveformZoomOut", "zoom-out"},
    {"actWaveformZoomSel", "zoom-fit-best"},
    {"actCheckForUpdates", "system-software-update"},
    {"actNetworkManager", "network-workgroup"},
    {"actNetworkDisconnect", "network-offline"},
    {"actAbout", "help-about"},
};

// A shipped PNG read when the icon is first drawn: an icon made from a file name is decoded at once,
// after every image plug-in was loaded to guess the file's format.
class TShippedIconEngine : public QIconEngine
{
public:
    explicit TShippedIconEngine(const QString& fileName) : FFileName(fileName) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override { return Icon().pixmap(size, mode, state); }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override { return Icon().actualSize(size, mode, state); }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override { return Icon().availableSizes(mode, state); }
    bool isNull() override { return Icon().isNull(); }
    QString key() const override { return QStringLiteral("TShippedIconEngine"); }
    QIconEngine* clone() const override { return new TShippedIconEngine(FFileName); }

private:
    const QIcon& Icon()
    {
        if (!FRead) {
            FRead = true;
            FIcon.addPixmap(QPixmap(FFileName, "PNG"));
        }
        return FIcon;
    }

    QString FFileName;
    QIcon FIcon;
    bool FRead = false;
};

// The theme's icon, else the shipped one of the same name, else none.
QIcon ThemeIcon(const QString& name, const QString& folder)
{
    // fromTheme gives an icon that is not null even for a name the theme lacks.
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    const QString shipped = folder + name + QStringLiteral(".png");
    return QFileInfo::exists(shipped) ? QIcon(new TShippedIconEngine(shipped)) : QIcon();
}

}  // namespace

QString ActionIconName(const QString& actionName)
{
    for (const TActionIcon& i : Icons)
        if (actionName == QLatin1String(i.Action))
            return QLatin1String(i.Icon);
    return {};
}

void ApplyActionIcons(const QHash<QString, QAction*>& actions, QToolBar* toolbar, const QString& shippedFolder)
{
    const QString folder = shippedFolder.isEmpty() ? IconFolder() : shippedFolder;
    for (const TActionIcon& i : Icons)
        if (QAction* a = actions.value(QLatin1String(i.Action)))
            a->setIcon(ThemeIcon(QLatin1String(i.Icon), folder));
    if (!toolbar)
        return;
    // Icons on the toolbar; a button without one shows its caption instead.
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction* a : toolbar->actions())
        if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(a)))
            button->setToolButtonStyle(a->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
}
