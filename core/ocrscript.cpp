#include "core/ocrscript.h"

#include "util/log.h"
#include "util/pcreregex.h"
#include "util/strutils.h"

#include <QFile>

#include <pugixml.hpp>

namespace {

TQVOCRMethod MethodFromText(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    if (upper == QLatin1String("WORD"))
        return rmWord;
    if (upper == QLatin1String("LINE"))
        return rmLine;
    if (upper == QLatin1String("BEGIN"))
        return rmBegin;
    if (upper == QLatin1String("END"))
        return rmEnd;
    return rmNone;
}

QString Attribute(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

} // namespace

TQVOCRScript::TQVOCRScript(const QString& fileName)
{
    if (!fileName.isEmpty())
        Parse(fileName);
}

TQVOCRScript::~TQVOCRScript() = default;

bool TQVOCRScript::Parse(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Debug(QStringLiteral("OCR script cannot be read: %1").arg(fileName));
        return false;
    }
    const QByteArray data = file.readAll();
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(data.constData(), size_t(data.size()));
    if (!parsed) {
        Debug(QStringLiteral("OCR script is not valid XML: %1: %2").arg(fileName, QString::fromUtf8(parsed.description())));
        return false;
    }
    try {
        if (!document.select_node("//KN.OCR"))
            return false;
        FOCRList.clear();
        FDropped.clear();
        for (const pugi::xpath_node& found : document.select_nodes("//KN.OCR/ERROR")) {
            const pugi::xml_node node = found.node();
            TQVOCRItem item;
            item.Find = Attribute(node, "Find");
            item.ReplaceBy = Attribute(node, "ReplaceBy");
            item.UseRE = StringToBoolean(Attribute(node, "UseRE"), true);
            item.Method = MethodFromText(Attribute(node, "Method"));
            if (item.Find.isEmpty()) {
                Debug(QStringLiteral("OCR script rule without a find text dropped: %1").arg(fileName));
                FDropped << item.Find;
                continue;
            }
            if (item.UseRE && item.Method == rmNone) {
                auto regex = std::make_shared<const TPcreRegex>(item.Find);
                if (!regex->IsValid()) {
                    Debug(QStringLiteral("OCR script rule dropped: %1: %2 -> %3 %4")
                              .arg(fileName, item.Find, item.ReplaceBy, regex->ErrorText()));
                    FDropped << item.Find;
                    continue;
                }
                item.Regex = std::move(regex);
            }
            FOCRList.append(item);
        }
    } catch (const std::exception& e) {
        Debug(QStringLiteral("OCR script cannot be read: %1: %2").arg(fileName, QString::fromUtf8(e.what())));
        return false;
    }
    return true;
}

QString TQVOCRScript::Fix(const QString& text) const
{
    QString result = text;
    for (const TQVOCRItem& item : FOCRList) {
        if (item.Regex) {
            // A match that fails (limits reached) leaves the text as it was.
            QString replaced;
            if (item.Regex->ReplaceAll(result, item.ReplaceBy, replaced))
                result = replaced;
            continue;
        }
        switch (item.Method) {
        case rmWord:
            result = ReplaceWordString(result, item.Find, item.ReplaceBy, false);
            break;
        case rmLine:
            if (result == item.Find)
                result = item.ReplaceBy;
            break;
        case rmBegin:
            if (result.startsWith(item.Find))
                result.replace(0, item.Find.size(), item.ReplaceBy);
            break;
        case rmEnd:
            if (result.endsWith(item.Find))
                result.replace(result.size() - item.Find.size(), item.Find.size(), item.ReplaceBy);
            break;
        case rmNone:
            result.replace(item.Find, item.ReplaceBy, Qt::CaseSensitive);
            break;
        }
    }
    return result;
}

bool TQVOCRScript::HasErrors(const QString& text) const
{
    return Fix(text) != text;
}
