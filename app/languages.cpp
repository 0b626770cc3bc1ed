#include "app/languages.h"

#include "app/actions.h"
#include "app/subtitlegrid.h"
#include "core/settings.h"
#include "util/log.h"
#include "util/xmlutils.h"

#include <QAction>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>

TLanguage::TLanguage(const QString& fileName)
    : FFileName(fileName)
{
    if (!QFileInfo(fileName).isFile())
        return;
    const pugi::xml_parse_result result = FXmlDoc.load_file(fileName.toLocal8Bit().constData());
    FReady = static_cast<bool>(result);
}

bool TLanguage::SetNodeParent(const QString& nodeText, const QString& childText)
{
    FParent = XMLFindNodeByName(FXmlDoc, nodeText);
    if (!FParent)
        return false;
    if (!childText.isEmpty()) {
        const QByteArray name = childText.toUtf8();
        if (pugi::xml_node child = FParent.child(name.constData()))
            FParent = child;
    }
    return true;
}

QString TLanguage::ReadChildText(const QString& nodeText, const QString& defaultText) const
{
    if (!FParent)
        return defaultText;
    const QByteArray name = nodeText.toUtf8();
    const pugi::xml_node child = FParent.child(name.constData());
    if (!child)
        return defaultText;
    return QString::fromUtf8(child.child_value()).trimmed();
}

namespace {

struct TLanguageTarget
{
    const char* Object;
    const char* Outer;
    const char* Section;
    const char* Key;
    const char* Default;
};

const TLanguageTarget MenuTitles[] = {
    {"mnuMainFile", "Menus", "File", "Title", "File"},
    {"mnuMainEdit", "Menus", "Edit", "Title", "Edit"},
    {"mnuFind", "Menus", "Find", "Title", "Find"},
    {"mnuMainTools", "Menus", "Tools", "Title", "Tools"},
    {"mnuView", "Menus", "View", "Title", "View"},
    {"mnuVideo", "Menus", "Video", "Title", "Video"},
    {"mnuNetwork", "Menus", "Network", "Title", "Network"},
    {"mnuPopupMemoDictionary", "Menus", "Popup", "Dictionary", "Dictionary"},
    {"mnuHelp", "Menus", "Help", "Title", "Help"},
};

const TLanguageTarget ColumnHeaders[] = {
    {"scNo", "Main", "Columns", "Number", "#"},
    {"scShow", "Main", "Columns", "Show", "Show"},
    {"scHide", "Main", "Columns", "Hide", "Hide"},
    {"scDuration", "Main", "Columns", "Duration", "Duration"},
    {"scText", "Main", "Columns", "Text", "Text"},
    {"scTranslation", "Main", "Columns", "Translation", "Translation"},
    {"scActor", "Main", "Columns", "Actor", "Actor"},
    {"scStyle", "Main", "Columns", "Style", "Style"},
};

QString ActionText(const TActionDef& d, const QString& text)
{
    // The shift actions' texts carry the shift setting in place of "%d".
    if (QLatin1String(d.Name) == QLatin1String("actShiftMore") || QLatin1String(d.Name) == QLatin1String("actShiftLess")) {
        QString t = text;
        return t.replace(QLatin1String("%d"), QString::number(Options.ShiftTime));
    }
    return text;
}

// "&&" is a shown ampersand, a single "&" marks a mnemonic.
QString WithoutMnemonics(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

}  // namespace

void ReadLanguageForMain(QMainWindow* window, TSubtitleGridModel* grid, const QString& fileName)
{
    Debug(QStringLiteral("Read language for Main"));
    TLanguage lang(fileName);
    auto read = [&](const char* outer, const char* section, const char* key, const QString& def) {
        if (!lang.Ready() || !*key)
            return def;
        lang.SetNodeParent(QLatin1String(outer), QLatin1String(section));
        return lang.ReadChildText(QLatin1String(key), def);
    };

    if (lang.Ready())
        for (const TLanguageTarget& t : MenuTitles)
            if (QMenu* menu = window->findChild<QMenu*>(QLatin1String(t.Object)))
                menu->setTitle(read(t.Outer, t.Section, t.Key, QLatin1String(t.Default)));

    for (const TActionDef& d : MainActionTable()) {
        const QString name = QLatin1String(d.Name);
        const QString english = QString::fromUtf8(d.Caption);
        if (d.Flags & afSubmenu) {
            QMenu* menu = window->findChild<QMenu*>(name);
            if (menu && lang.Ready())
                menu->setTitle(read(d.LangOuter, d.LangSection, d.LangKey, english));
            continue;
        }
        QAction* action = window->findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
        if (!action)
            continue;
        if (lang.Ready() || english.contains(QLatin1String("%d")))
            action->setText(ActionText(d, read(d.LangOuter, d.LangSection, d.LangKey, english)));
        action->setToolTip(WithoutMnemonics(action->text()));
    }

    if (grid && lang.Ready())
        for (const TLanguageTarget& t : ColumnHeaders)
            for (int c = 0; c < GridColumnCount; ++c)
                if (GridColumnName(c) == QLatin1String(t.Object))
                    grid->SetHeader(c, read(t.Outer, t.Section, t.Key, grid->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
}
