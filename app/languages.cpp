/*
 * Reads translated interface texts from an XML language file with pugixml and applies them to the
 * main window's menus, actions, grid headers and message-bearing widgets, and installs Qt's own
 * catalogues for the same language. TLanguage parses the file once. SetNodeParent selects an outer
 * node and section, caching each outer lookup, and ReadChildText then reads keys under that
 * selection, falling back to the given default. ReadLanguageForMain walks the language table and
 * the action table and returns the keys it could not place. LanguageText serves single lookups
 * from a cached file, which is reparsed when the chosen language's file name or its modification
 * time changes.
 */
#include "app/languages.h"

#include "app/actions.h"
#include "app/languagetable.h"
#include "app/messages.h"
#include "app/subtitlegrid.h"
#include "core/settings.h"
#include "util/folders.h"
#include "util/log.h"
#include "util/xmlutils.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QMainWindow>
#include <QMenu>
#include <QTranslator>

#include <memory>

TLanguage::TLanguage(const QString& fileName)
    : FFileName(fileName)
{
    QFile file(fileName);
    // A missing path or a folder leaves FReady false, so every lookup returns its default.
    if (!QFileInfo(fileName).isFile())
        return;
    // A language file is small; a huge one is not read at all.
    if (file.size() > 8 * 1024 * 1024 || !file.open(QIODevice::ReadOnly)) {
        Debug(QStringLiteral("Language file %1 not read: %2").arg(fileName, file.isOpen() ? QStringLiteral("too large") : file.errorString()));
        return;
    }
    QByteArray bytes = file.readAll();
    pugi::xml_encoding encoding = pugi::encoding_auto;
    // pugixml knows the Unicode forms and Latin-1; a file in another declared encoding is converted first.
    if (!QStringConverter::encodingForData(bytes)) {
        // Reads just the first 200 bytes as Latin-1; the captured name may hold letters, digits
        // and . _ : -.
        static const QRegularExpression declared(QStringLiteral("^<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
        const QRegularExpressionMatch m = declared.match(QString::fromLatin1(bytes.left(200)));
        const QString name = m.hasMatch() ? m.captured(1).toLower() : QString();
        // UTF-8 and UTF-16 are left to pugixml's detection; for example, encoding="windows-1252"
        // is decoded by Qt and handed on as UTF-8.
        if (!name.isEmpty() && name != QLatin1String("utf-8") && !name.startsWith(QLatin1String("utf-16"))) {
            QStringDecoder decoder(name.toLatin1().constData());
            if (decoder.isValid()) {
                bytes = QString(decoder(bytes)).toUtf8();
                encoding = pugi::encoding_utf8;
            } else {
                // The bytes go to pugixml unchanged, with automatic detection.
                Debug(QStringLiteral("Language file %1: unknown encoding %2, read as UTF-8").arg(fileName, name));
            }
        }
    }
    const pugi::xml_parse_result result = FXmlDoc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                                                              pugi::parse_default, encoding);
    // A parse failure keeps FReady false, and the whole file then yields English defaults.
    FReady = static_cast<bool>(result);
    if (!FReady)
        Debug(QStringLiteral("Language file %1 is not well-formed (%2 at byte %3): English texts kept")
                  .arg(fileName, QLatin1String(result.description()))
                  .arg(result.offset));
}

bool TLanguage::SetNodeParent(const QString& nodeText, const QString& childText)
{
    // Failed lookups are cached too, as null nodes, so a missing outer node is searched for only
    // once.
    auto found = FFound.constFind(nodeText);
    if (found == FFound.cend())
        found = FFound.insert(nodeText, XMLFindNodeByName(FXmlDoc, nodeText));
    FParent = *found;
    if (!FParent)
        return false;
    if (!childText.isEmpty()) {
        const QByteArray name = childText.toUtf8();
        // A missing section leaves the outer node selected and still returns true, so keys are
        // then read directly under the outer node.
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
    // An element that is present but empty gives an empty string, not the default.
    return QString::fromUtf8(child.child_value()).trimmed();
}

namespace {

const char* const CaptionFormatProperty = "captionFormat";

// The shift actions' texts carry the shift setting in place of "%d".
QString ActionText(QString text)
{
    // For example, with ShiftTime 500, "Shift %d ms" becomes "Shift 500 ms".
    return text.replace(QLatin1String("%d"), QString::number(Options.ShiftTime));
}

// "&&" is a shown ampersand, a single "&" marks a mnemonic.
QString WithoutMnemonics(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "&File" gives "File" and "Info && Errors" gives "Info & Errors"; a trailing "&" is kept.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// Qt's catalogs of Debian 12 predate Qt 6.4's file icon provider: the file dialog's kinds of entry
// ("Folder", "Drive") are asked under that class, and found under the file dialog's own words.
class TQtCatalog : public QTranslator
{
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        // Only the file icon provider's context gets this second lookup.
        if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0)
            text = QTranslator::translate("QFileDialog", sourceText, nullptr, n);
        return text;
    }
};

}  // namespace

void InstallQtTranslations(const QString& language)
{
    static QList<QPointer<QTranslator>> installed;
    for (const QPointer<QTranslator>& translator : std::as_const(installed))
        delete translator.data(); // also takes it out of the application's list
    installed.clear();
    // An empty language only removes the previously installed catalogues.
    if (language.isEmpty() || !QCoreApplication::instance())
        return;
    const QLocale locale(language);
    // QLocale falls back to the C locale for a name it cannot parse; nothing is installed then.
    if (locale.language() == QLocale::C)
        return;
    // The widgets' texts, then the video player's errors.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalog : {"qtbase", "qtmultimedia"}) {
        auto* translator = new TQtCatalog(QCoreApplication::instance());
        // Looks for files such as qtbase_de_DE and then qtbase_de in Qt's translations folder.
        if (!translator->load(locale, QLatin1String(catalog), QStringLiteral("_"), folder)) {
            delete translator;
            // English needs none; for another language the package of Qt's translations is missing.
            if (locale.language() != QLocale::English)
                Debug(QStringLiteral("Qt's %1 texts for %2 not found in %3: they stay English")
                          .arg(QLatin1String(catalog), language, folder));
            continue;
        }
        QCoreApplication::installTranslator(translator);
        installed << translator;
    }
}

QStringList ReadLanguageForMain(QMainWindow* window, TSubtitleGridModel* grid, const QString& fileName)
{
    Debug(QStringLiteral("Read language for Main"));
    // A chosen language whose file is missing (or a data folder not found) is worth a line.
    if (!QFileInfo(fileName).isFile())
        Debug(QStringLiteral("Language file %1 not found: English texts kept").arg(fileName));
    TLanguage lang(fileName);
    // The file is named by its culture code.
    InstallQtTranslations(lang.Ready() ? QFileInfo(fileName).completeBaseName() : QString());
    QStringList unreached;
    auto read = [&](const char* outer, const char* section, const char* key, const QString& def) {
        // With no parsed file, or an empty key, the default is returned without touching the
        // document.
        if (!lang.Ready() || !*key)
            return def;
        lang.SetNodeParent(QLatin1String(outer), QLatin1String(section));
        return lang.ReadChildText(QLatin1String(key), def);
    };
    auto missing = [&](const char* section, const char* key, const QString& target) {
        // Records "section/key -> target", and only when a file was read.
        if (lang.Ready())
            unreached << QLatin1String(section) + QLatin1Char('/') + QLatin1String(key) + QLatin1String(" -> ") + target;
    };

    for (const TLanguageEntry& t : LanguageTable()) {
        // Without a parsed file, menus and grid headers keep their texts.
        if (t.Loader != TLanguageLoader::Main || !lang.Ready())
            continue;
        const QString target = QLatin1String(t.Target);
        const QString text = read(t.Outer, t.Section, t.Key, QString::fromUtf8(t.Default));
        // The target is tried first as a menu name, then as a grid column name; a target equal to
        // column 2's name sets header 2.
        if (QMenu* menu = window->findChild<QMenu*>(target)) {
            menu->setTitle(text);
            continue;
        }
        int column = 0;
        while (column < GridColumnCount && GridColumnName(column) != target)
            ++column;
        // With no grid, or no column of that name, the entry is reported as unreached.
        if (grid && column < GridColumnCount)
            grid->SetHeader(column, text);
        else
            missing(t.Section, t.Key, target);
    }

    for (const TActionDef& d : MainActionTable()) {
        const QString name = QLatin1String(d.Name);
        const QString english = QString::fromUtf8(d.Caption);
        if (d.Flags & afSubmenu) {
            QMenu* menu = window->findChild<QMenu*>(name);
            // A missing submenu counts as unreached only when it has a language key.
            if (!menu && *d.LangKey)
                missing(d.LangSection, d.LangKey, name);
            if (menu && lang.Ready())
                menu->setTitle(read(d.LangOuter, d.LangSection, d.LangKey, english));
            continue;
        }
        // Only actions that are direct children of the window are considered.
        QAction* action = window->findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
        if (!action) {
            if (*d.LangKey)
                missing(d.LangSection, d.LangKey, name);
            continue;
        }
        // Even without a file, captions holding %d are rewritten so that the shift value appears.
        if (lang.Ready() || english.contains(QLatin1String("%d"))) {
            QString text = read(d.LangOuter, d.LangSection, d.LangKey, english);
            // Files write a shown ampersand once ("Info & Errors..."): before a blank it is no mnemonic.
            if (text != english)
                text.replace(QLatin1String("& "), QLatin1String("&& "));
            // The shift actions keep their format text, so a changed shift setting can be shown again.
            if (text.contains(QLatin1String("%d")))
                action->setProperty(CaptionFormatProperty, text);
            action->setText(ActionText(text));
        }
        // Every action found gets a tooltip, from its current text without mnemonics, whether or
        // not a file was read.
        action->setToolTip(WithoutMnemonics(action->text()));
    }
    // The window's own controls that show a message text.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (const QByteArray key = w->property("messageTip").toByteArray(); !key.isEmpty())
            w->setToolTip(read("Language", "Messages", key.constData(), MessageEnglish(key.constData())));
        if (const QByteArray key = w->property("messageText").toByteArray(); !key.isEmpty())
            if (auto* label = qobject_cast<QLabel*>(w))
                label->setText(read("Language", "Messages", key.constData(), MessageEnglish(key.constData())));
    }
    for (const QString& u : unreached)
        Debug(QStringLiteral("Language key without a target in the main window: ") + u);
    return unreached;
}

void RefreshShiftCaptions(QMainWindow* window)
{
    // Only actions that got a format text in ReadLanguageForMain carry the property; after
    // ShiftTime changes from 500 to 100, their captions show 100.
    for (QAction* action : window->findChildren<QAction*>(Qt::FindDirectChildrenOnly))
        if (const QString format = action->property(CaptionFormatProperty).toString(); !format.isEmpty()) {
            action->setText(ActionText(format));
            action->setToolTip(WithoutMnemonics(action->text()));
        }
}

QString LanguageText(const char* section, const char* key, const QString& english)
{
    static std::unique_ptr<TLanguage> cached;
    static QDateTime cachedTime;
    const QString fileName = LanguageFileName(Options.Language);
    const QDateTime modified = QFileInfo(fileName).lastModified();
    // Otherwise the parsed document and its node cache are reused.
    if (!cached || cached->FileName() != fileName || cachedTime != modified) {
        cached = std::make_unique<TLanguage>(fileName);
        cachedTime = modified;
    }
    // An unreadable or malformed file gives the English text.
    if (!cached->Ready())
        return english;
    // Every lookup goes under the outer node "Language", with the section as its child.
    cached->SetNodeParent(QStringLiteral("Language"), QLatin1String(section));
    return cached->ReadChildText(QLatin1String(key), english);
}
