/*
 * Maps Windows code page numbers to names that Qt's string converters accept, and decides whether
 * a code page can hold a text. The Unicode code pages get fixed names. Any other number is tried
 * against a few name forms until one both encodes and decodes. CodePageCanHold uses
 * CodePageHoldsAnyText and IsUtf16Or32CodePage to skip the round trip when the answer is already
 * known.
 */
#include "util/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

bool CanConvert(const QByteArray& name)
{
    // A name counts only when both an encoder and a decoder accept it.
    return QStringEncoder(name.constData()).isValid() && QStringDecoder(name.constData()).isValid();
}

} // namespace

QByteArray CodePageConverterName(int codePage)
{
    // The Unicode forms first: their code pages name a byte order that generic lookups get wrong.
    switch (codePage) {
    case 0:
    case 65001: return "UTF-8";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 12000: return "UTF-32LE";
    case 12001: return "UTF-32BE";
    default: break;
    }
    if (codePage < 0)
        return {};
    const QByteArray number = QByteArray::number(codePage);
    // For 1252 the names tried are "windows-1252", "cp1252" and "ibm-1252", in that order; the
    // first one accepted is returned.
    for (const QByteArray& name : {"windows-" + number, "cp" + number, "ibm-" + number}) {
        if (CanConvert(name))
            return name;
    }
    return {};
}

bool IsUtf16Or32CodePage(int codePage)
{
    return codePage == 1200 || codePage == 1201 || codePage == 12000 || codePage == 12001;
}

bool CodePageHoldsAnyText(int codePage)
{
    // Negative numbers also count here, since CodePageConverterName gives them no converter.
    return codePage <= 0 || codePage == 65001 || (!IsUtf16Or32CodePage(codePage) && CodePageConverterName(codePage).isEmpty());
}

bool CodePageCanHold(int codePage, const QString& text)
{
    if (CodePageHoldsAnyText(codePage))
        return true;
    if (IsUtf16Or32CodePage(codePage))
        return QStringView(text).isValidUtf16();
    const QByteArray name = CodePageConverterName(codePage);
    QStringEncoder encoder(name.constData());
    const QByteArray bytes = encoder.encode(text);
    QStringDecoder decoder(name.constData());
    const QString back = decoder.decode(bytes);
    // A character the code page lacks may encode to a substitute without setting an error, so the
    // decoded text must also equal the original.
    return !encoder.hasError() && !decoder.hasError() && back == text;
}
