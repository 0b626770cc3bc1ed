#include "app/languages.h"

#include "app/actions.h"
#include "app/languagetable.h"
#include "app/subtitlegrid.h"
#include "core/settings.h"
#include "util/log.h"
#include "util/xmlutils.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QMainWindow>
#include <QMenu>

TLanguage::TLanguage(const QString& fileName)
    : FFileName(fileName)
{
    QFile file(fileName);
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
        static const QRegularExpression declared(QStringLiteral("^<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
        const QRegularExpressionMatch m = declared.match(QString::fromLatin1(bytes.left(200)));
        const QString name = m.hasMatch() ? m.captured(1).toLower() : QString();
        if (!name.isEmpty() && name != QLatin1String("utf-8") && !name.startsWith(QLatin1String("utf-16"))) {
            QStringDecoder decoder(name.toLatin1().constData());
            if (decoder.isValid()) {
                bytes = QString(decoder(bytes)).toUtf8();
                encoding = pugi::encoding_utf8;
            } else {
                Debug(QStringLiteral("Language file %1: unknown encoding %2, read as UTF-8").arg(fileName, name));
            }
        }
    }
    const pugi::xml_parse_result result = FXmlDoc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                                                              pugi::parse_default, encoding);
    FReady = static_cast<bool>(result);
    if (!FReady)
        Debug(QStringLiteral("Language file %1 is not well-formed (%2 at byte %3): English texts kept")
                  .arg(fileName, QLatin1String(result.description()))
                  .arg(result.offset));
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
    // A chosen language whose file is missing (or a data folder not found) is worth a line.
    if (!QFileInfo(fileName).isFile())
        Debug(QStringLiteral("Language file %1 not found: English texts kept").arg(fileName));
    TLanguage lang(fileName);
    auto read = [&](const char* outer, const char* section, const char* key, const QString& def) {
        if (!lang.Ready() || !*key)
            return def;
        lang.SetNodeParent(QLatin1String(outer), QLatin1String(section));
        return lang.ReadChildText(QLatin1String(key), def);
    };

    if (lang.Ready())
        for (const TLanguageEntry& t : LanguageTable())
            if (t.Loader == TLanguageLoader::Main)
                if (QMenu* menu = window->findChild<QMenu*>(QLatin1String(t.Target)))
                    menu->setTitle(read(t.Outer, t.Section, t.Key, QString::fromUtf8(t.Default)));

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
        if (lang.Ready() || english.contains(QLatin1String("%d"))) {
            QString text = read(d.LangOuter, d.LangSection, d.LangKey, english);
            // Files write a shown ampersand once ("Info & Errors..."): before a blank it is no mnemonic.
            if (text != english)
                text.replace(QLatin1String("& "), QLatin1String("&& "));
            action->setText(ActionText(d, text));
        }
        action->setToolTip(WithoutMnemonics(action->text()));
    }

    if (grid && lang.Ready())
        for (const TLanguageEntry& t : LanguageTable())
            for (int c = 0; c < GridColumnCount; ++c)
                if (t.Loader == TLanguageLoader::Main && GridColumnName(c) == QLatin1String(t.Target))
                    grid->SetHeader(c, read(t.Outer, t.Section, t.Key, grid->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
}
