/*
 * Converts text between file bytes and UTF-16. Given -1, decoding picks the code page in this
 * order: a byte-order mark, unmarked UTF-16, strict UTF-8, then ICU detection candidates that
 * decode without telltale characters, and finally 1252. UTF-8 and UTF-16 are converted directly;
 * any other code page is opened through ICU first and iconv second, trying each name from
 * ConverterNames in turn. UTF-8 can also be decoded inside the buffer the file was read into,
 * either whole or piece by piece as it is read. Encoding puts a byte-order mark before every
 * Unicode form and can hand UTF-8 or UTF-16 to a sink in pieces.
 */
#include "encodings.h"

#include "fileio.h"
#include "textutil.h"

#include <iconv.h>
#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cc {

namespace {

// Code page numbers with the names listed for them; CodePages exposes it, CodePageOfCharset
// searches it by name, and ConverterNames tries each name as a converter.
const TCodePage kCodePages[] = {
    {37, "IBM037"},
    {437, "IBM437"},
    {500, "IBM500"},
    {708, "ASMO-708"},
    {720, "DOS-720"},
    {737, "ibm737"},
    {775, "ibm775"},
    {850, "ibm850"},
    {852, "ibm852"},
    {855, "IBM855"},
    {857, "ibm857"},
    {858, "IBM00858"},
    {860, "IBM860"},
    {861, "ibm861"},
    {862, "DOS-862"},
    {863, "IBM863"},
    {864, "IBM864"},
    {865, "IBM865"},
    {866, "cp866"},
    {869, "ibm869"},
    {870, "IBM870"},
    {874, "windows-874"},
    {875, "cp875"},
    {932, "shift_jis"},
    {936, "gb2312"},
    {949, "ks_c_5601-1987"},
    {950, "big5"},
    {1026, "IBM1026"},
    {1047, "IBM01047"},
    {1140, "IBM01140"},
    {1141, "IBM01141"},
    {1142, "IBM01142"},
    {1143, "IBM01143"},
    {1144, "IBM01144"},
    {1145, "IBM01145"},
    {1146, "IBM01146"},
    {1147, "IBM01147"},
    {1148, "IBM01148"},
    {1149, "IBM01149"},
    {1200, "utf-16"},
    {1201, "unicode"},
    {1250, "windows-1250"},
    {1251, "windows-1251"},
    {1252, "Windows-1252"},
    {1253, "windows-1253"},
    {1254, "windows-1254"},
    {1255, "windows-1255"},
    {1256, "windows-1256"},
    {1257, "windows-1257"},
    {1258, "windows-1258"},
    {1361, "Johab"},
    {10000, "macintosh"},
    {10001, "x-mac-japanese"},
    {10002, "x-mac-chinesetrad"},
    {10003, "x-mac-korean"},
    {10004, "x-mac-arabic"},
    {10005, "x-mac-hebrew"},
    {10006, "x-mac-greek"},
    {10007, "x-mac-cyrillic"},
    {10008, "x-mac-chinesesimp"},
    {10010, "x-mac-romanian"},
    {10017, "x-mac-ukrainian"},
    {10021, "x-mac-thai"},
    {10029, "x-mac-ce"},
    {10079, "x-mac-icelandic"},
    {10081, "x-mac-turkish"},
    {10082, "x-mac-croatian"},
    {12000, "utf-32"},
    {12001, "utf-32BE"},
    {20000, "x-Chinese-CNS"},
    {20001, "x-cp20001"},
    {20002, "x-Chinese-Eten"},
    {20003, "x-cp20003"},
    {20004, "x-cp20004"},
    {20005, "x-cp20005"},
    {20105, "x-IA5"},
    {20106, "x-IA5-German"},
    {20107, "x-IA5-Swedish"},
    {20108, "x-IA5-Norwegian"},
    {20127, "us-ascii"},
    {20261, "x-cp20261"},
    {20269, "x-cp20269"},
    {20273, "IBM273"},
    {20277, "IBM277"},
    {20278, "IBM278"},
    {20280, "IBM280"},
    {20284, "IBM284"},
    {20285, "IBM285"},
    {20290, "IBM290"},
    {20297, "IBM297"},
    {20420, "IBM420"},
    {20423, "IBM423"},
    {20424, "IBM424"},
    {20833, "x-EBCDIC-KoreanExtended"},
    {20838, "IBM-Thai"},
    {20866, "koi8-r"},
    {20871, "IBM871"},
    {20880, "IBM880"},
    {20905, "IBM905"},
    {20924, "IBM00924"},
    {20932, "EUC-JP"},
    {20936, "x-cp20936"},
    {20949, "x-cp20949"},
    {21025, "cp1025"},
    {21866, "koi8-u"},
    {28591, "iso-8859-1"},
    {28592, "iso-8859-2"},
    {28593, "iso-8859-3"},
    {28594, "iso-8859-4"},
    {28595, "iso-8859-5"},
    {28596, "iso-8859-6"},
    {28597, "iso-8859-7"},
    {28598, "iso-8859-8"},
    {28599, "iso-8859-9"},
    {28603, "iso-8859-13"},
    {28605, "iso-8859-15"},
    {29001, "x-Europa"},
    {38598, "iso-8859-8-i"},
    {50220, "iso-2022-jp"},
    {50221, "csISO2022JP"},
    {50222, "iso-2022-jp"},
    {50225, "iso-2022-kr"},
    {50227, "x-cp50227"},
    {51932, "euc-jp"},
    {51936, "EUC-CN"},
    {51949, "euc-kr"},
    {52936, "hz-gb-2312"},
    {54936, "GB18030"},
    {57002, "x-iscii-de"},
    {57003, "x-iscii-be"},
    {57004, "x-iscii-ta"},
    {57005, "x-iscii-te"},
    {57006, "x-iscii-as"},
    {57007, "x-iscii-or"},
    {57008, "x-iscii-ka"},
    {57009, "x-iscii-ma"},
    {57010, "x-iscii-gu"},
    {57011, "x-iscii-pa"},
    {65000, "utf-7"},
    {65001, "utf-8"},
};

// Converter names where the listed name is not what ICU or iconv call the same table.
struct TAlias {
    // Looked up by number, so one code page may list several names, and several code pages may
    // share a name.
    int32_t codePage;
    // Up to three names, tried in this order; unused slots hold nullptr.
    const char* names[3];
};
const TAlias kAliases[] = {
    {437, {"ibm-437", "CP437", nullptr}},
    {708, {"ISO-8859-6", "ASMO-708", nullptr}},
    {720, {"ibm-720", "CP720", nullptr}},
    {858, {"ibm-858", "CP858", nullptr}},
    {862, {"ibm-862", "CP862", nullptr}},
    {932, {"windows-31j", "CP932", "Shift_JIS"}},
    {936, {"windows-936", "CP936", "GBK"}},
    {949, {"windows-949", "CP949", "UHC"}},
    {950, {"windows-950", "CP950", "BIG5"}},
    {1200, {"UTF-16LE", nullptr, nullptr}},
    {1201, {"UTF-16BE", nullptr, nullptr}},
    {1361, {"JOHAB", "ibm-1361", nullptr}},
    {12000, {"UTF-32LE", nullptr, nullptr}},
    {12001, {"UTF-32BE", nullptr, nullptr}},
    {10017, {"MACUKRAINIAN", nullptr, nullptr}},
    {10079, {"MAC-IS", nullptr, nullptr}},
    {20106, {"DIN_66003", nullptr, nullptr}},
    {20107, {"SEN_850200_B", nullptr, nullptr}},
    {20108, {"NS_4551-1", nullptr, nullptr}},
    {20127, {"US-ASCII", nullptr, nullptr}},
    {20261, {"T.61-8BIT", nullptr, nullptr}},
    {20269, {"ISO_6937", nullptr, nullptr}},
    {20866, {"KOI8-R", nullptr, nullptr}},
    {20932, {"EUC-JP", nullptr, nullptr}},
    {20936, {"GB2312", "EUC-CN", nullptr}},
    {21866, {"KOI8-U", nullptr, nullptr}},
    {38598, {"ISO-8859-8-I", "ISO-8859-8", nullptr}},
    {50220, {"ISO-2022-JP", nullptr, nullptr}},
    {50221, {"ISO-2022-JP", nullptr, nullptr}},
    {50222, {"ISO-2022-JP", nullptr, nullptr}},
    {51936, {"EUC-CN", "GB2312", nullptr}},
    {50227, {"ISO-2022-CN", nullptr, nullptr}},
    {52936, {"HZ-GB-2312", "HZ", nullptr}},
    {54936, {"GB18030", nullptr, nullptr}},
    {65000, {"UTF-7", nullptr, nullptr}},
    {65001, {"UTF-8", nullptr, nullptr}},
};

// The order decides which converter wins, since OpenIcu and OpenIconv take the first name that
// opens: the alias names, then the listed name, then generic number forms. For 932 that is
// windows-31j, CP932, Shift_JIS, shift_jis, windows-932, ibm-932, CP932.
std::vector<std::string> ConverterNames(int32_t codePage)
{
    std::vector<std::string> names;
    for (const TAlias& a : kAliases)
        if (a.codePage == codePage)
            for (const char* n : a.names)
                if (n)
                    names.emplace_back(n);
    for (const TCodePage& c : kCodePages)
        if (c.codePage == codePage)
            names.emplace_back(c.name);
    // std::to_string would export a libstdc++ unique symbol from the library.
    char number[16];
    // The buffer is far larger than any int32_t needs, so the number is never cut short.
    std::snprintf(number, sizeof number, "%d", int(codePage));
    names.push_back(std::string("windows-") + number);
    names.push_back(std::string("ibm-") + number);
    names.push_back(std::string("CP") + number);
    return names;
}

struct TIcuCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using TIcuConverter = std::unique_ptr<UConverter, TIcuCloser>;

TIcuConverter OpenIcu(int32_t codePage)
{
    // A name ICU does not know fails to open and the next one is tried.
    for (const std::string& name : ConverterNames(codePage)) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* conv = ucnv_open(name.c_str(), &status);
        if (U_SUCCESS(status) && conv)
            return TIcuConverter(conv);
    }
    // An empty pointer means ICU knows none of the names; callers then fall back to iconv.
    return nullptr;
}

iconv_t OpenIconv(int32_t codePage, bool toUnicode)
{
    for (const std::string& name : ConverterNames(codePage)) {
        // Decoding converts the code page into UTF-16LE and encoding converts UTF-16LE into it, so
        // callers always see little-endian bytes on the Unicode side.
        iconv_t cd = toUnicode ? iconv_open("UTF-16LE", name.c_str()) : iconv_open(name.c_str(), "UTF-16LE");
        if (cd != iconv_t(-1))
            return cd;
    }
    return iconv_t(-1);
}

// Converts with iconv, appending each round's output to `out`. A full output buffer (E2BIG) just
// starts another round. An unconvertible or truncated sequence skips one input byte when decoding,
// or one UTF-16 unit when encoding, and writes a replacement. It returns false only on any other
// iconv error.
bool IconvRun(iconv_t cd, std::string_view in, std::string& out, bool toUnicode)
{
    out.clear();
    // Only a first guess: output beyond it is collected over several rounds, not lost.
    std::vector<char> buffer(in.size() * 4 + 64);
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    while (true) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        // Once the input is used up, a null input pointer asks iconv to emit its pending shift
        // state rather than read more.
        const size_t r = iconv(cd, inLeft ? &inPtr : nullptr, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), buffer.size() - outLeft);
        if (r != size_t(-1)) {
            // With all input read, one last call with no input writes any closing shift sequence,
            // for stateful encodings.
            if (inLeft == 0) {
                outPtr = buffer.data();
                outLeft = buffer.size();
                iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
                out.append(buffer.data(), buffer.size() - outLeft);
                return true;
            }
            continue;
        }
        if (errno == E2BIG)
            continue;
        if (errno == EILSEQ || errno == EINVAL) {
            // Unconvertible input: replace it, as the ICU path does, and go on.
            const size_t skip = toUnicode ? 1 : 2;
            // A partial sequence at the very end of the input is dropped, and what was converted
            // before it still counts.
            if (inLeft < skip)
                return true;
            if (toUnicode)
                out.append("\xFD\xFF", 2);
            else
                out.push_back('?');
            inPtr += skip;
            inLeft -= skip;
            continue;
        }
        return false;
    }
}

// Builds code units from byte pairs in the given order; a trailing odd byte becomes 0xFFFD. For
// example, bytes 41 00 read little-endian give 0x0041.
void AppendUtf16Bytes(std::u16string& out, std::string_view bytes, bool bigEndian)
{
    const size_t n = bytes.size() / 2;
    out.reserve(out.size() + n);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char a = static_cast<unsigned char>(bytes[2 * i]);
        const unsigned char b = static_cast<unsigned char>(bytes[2 * i + 1]);
        out.push_back(bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a));
    }
    if (bytes.size() % 2)
        out.push_back(0xFFFD);
}

// Decodes with one code page: 65001 and 1200/1201 directly, the rest via ICU, then iconv when ICU
// cannot open or fails. False only when neither converter opens the code page or iconv hits an
// error it cannot skip.
bool DecodeWith(std::string_view bytes, int32_t codePage, std::u16string& out)
{
    if (codePage == 65001) {
        out = Utf8ToUtf16(bytes);
        return true;
    }
    if (codePage == 1200 || codePage == 1201) {
        out.clear();
        AppendUtf16Bytes(out, bytes, codePage == 1201);
        return true;
    }
    if (TIcuConverter conv = OpenIcu(codePage)) {
        UErrorCode status = U_ZERO_ERROR;
        // Two units per byte is a first guess; when the text needs more, ICU reports the needed
        // length in n with an overflow status.
        out.assign(bytes.size() * 2 + 16, u'\0');
        const int32_t n = ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
            bytes.data(), int32_t(bytes.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            status = U_ZERO_ERROR;
            // One unit more than n leaves room for ICU's terminator, and the resize below drops
            // it.
            out.assign(size_t(n) + 1, u'\0');
            ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), bytes.data(),
                int32_t(bytes.size()), &status);
        }
        if (U_SUCCESS(status)) {
            out.resize(size_t(n));
            return true;
        }
    }
    iconv_t cd = OpenIconv(codePage, true);
    if (cd == iconv_t(-1))
        return false;
    std::string raw;
    const bool ok = IconvRun(cd, bytes, raw, true);
    iconv_close(cd);
    if (!ok)
        return false;
    out.clear();
    AppendUtf16Bytes(out, raw, false);
    return true;
}

// Maps a charset name from ICU's detector to a code page, matching case-insensitively: first the
// detector's own names, then the table's. Note that ISO-8859-1 maps to 1252 here. Returns 0 for a
// name in neither list.
int32_t CodePageOfCharset(const char* name)
{
    struct TName {
        const char* name;
        int32_t codePage;
    };
    static const TName kNames[] = {{"UTF-8", 65001}, {"UTF-16LE", 1200}, {"UTF-16BE", 1201}, {"UTF-32LE", 12000},
        {"UTF-32BE", 12001}, {"Shift_JIS", 932}, {"ISO-2022-JP", 50220}, {"ISO-2022-KR", 50225},
        {"GB18030", 54936}, {"EUC-JP", 51932}, {"EUC-KR", 51949}, {"Big5", 950}, {"ISO-8859-1", 1252},
        {"ISO-8859-2", 28592}, {"ISO-8859-5", 28595}, {"ISO-8859-6", 28596}, {"ISO-8859-7", 28597},
        {"ISO-8859-8", 28598}, {"ISO-8859-8-I", 38598}, {"ISO-8859-9", 28599}, {"KOI8-R", 20866},
        {"IBM424_rtl", 20424}, {"IBM424_ltr", 20424}, {"IBM420_rtl", 20420}, {"IBM420_ltr", 20420}};
    for (const TName& n : kNames)
        if (strcasecmp(n.name, name) == 0)
            return n.codePage;
    for (const TCodePage& c : kCodePages)
        if (strcasecmp(c.name, name) == 0)
            return c.codePage;
    return 0;
}

// Candidates from ICU's charset detection, most likely first, with enough confidence.
std::vector<int32_t> DetectCharsets(std::string_view bytes)
{
    // An empty result means the detector could not open or found nothing usable.
    std::vector<int32_t> result;
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector* det = ucsdet_open(&status);
    if (U_FAILURE(status))
        return result;
    // ASCII tells no code page from another: the sample starts a little before the first other byte,
    // however far into the file that lies.
    const auto high = std::find_if(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    // Skips to 4096 bytes before the first byte of 0x80 or more. With it at 10000, the sample
    // starts at 5904; with it within the first 4096 bytes, at 0; with none, the last 4096 bytes
    // are kept.
    bytes.remove_prefix(std::max<size_t>(size_t(high - bytes.begin()), 4096) - 4096);
    // At most 1 MiB (1 << 20 bytes) is passed to the detector.
    const size_t sample = std::min<size_t>(bytes.size(), 1 << 20);
    ucsdet_setText(det, bytes.data(), int32_t(sample), &status);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(det, &count, &status);
    for (int32_t i = 0; U_SUCCESS(status) && matches && i < count; ++i) {
        UErrorCode s2 = U_ZERO_ERROR;
        const char* name = ucsdet_getName(matches[i], &s2);
        const int32_t confidence = ucsdet_getConfidence(matches[i], &s2);
        // Matches with confidence under 10, or whose name or confidence cannot be read, are
        // skipped.
        if (U_FAILURE(s2) || !name || confidence < 10)
            continue;
        // Without a byte-order mark the UTF-16/32 guesses are noise.
        if (strncasecmp(name, "UTF-16", 6) == 0 || strncasecmp(name, "UTF-32", 6) == 0)
            continue;
        const int32_t codePage = CodePageOfCharset(name);
        // Names not mapped (0) are dropped, as is UTF-8: DecodeBytes asks only once strict UTF-8
        // has failed.
        if (codePage && codePage != 65001)
            result.push_back(codePage);
    }
    ucsdet_close(det);
    return result;
}

// UTF-16 written without a byte-order mark: text made mostly of Latin characters leaves a zero
// byte in every other place. 1200 (little-endian), 1201 (big-endian) or 0.
int32_t Utf16WithoutBom(std::string_view bytes)
{
    // At most the first 4096 bytes, rounded down to whole pairs; fewer than two pairs give no
    // guess.
    const size_t sample = std::min<size_t>(bytes.size(), 4096) & ~size_t(1);
    if (sample < 4)
        return 0;
    size_t evenZeros = 0, oddZeros = 0;
    for (size_t i = 0; i < sample; i += 2) {
        evenZeros += bytes[i] == 0;
        oddZeros += bytes[i + 1] == 0;
    }
    const size_t pairs = sample / 2;
    // Little-endian Latin text has its zero in the second byte of each pair. At least 40% of pairs
    // must have it, and fewer than 5% a zero in the first byte: for 100 pairs, 50 and 2 give 1200,
    // while 50 and 5 give 0.
    if (oddZeros * 10 >= pairs * 4 && evenZeros * 20 < pairs)
        return 1200;
    if (evenZeros * 10 >= pairs * 4 && oddZeros * 20 < pairs)
        return 1201;
    return 0;
}

// A decoding that yields C1 controls or replacement characters is the wrong code page.
bool LooksDecoded(const std::u16string& text)
{
    // C1 controls, U+FFFD, and units from 0xDC80 to 0xDCFF all count against the decoding.
    for (char16_t c : text)
        if ((c >= 0x80 && c <= 0x9F) || c == 0xFFFD || (c >= 0xDC80 && c <= 0xDCFF))
            return false;
    return true;
}

} // namespace

// The whole table, with its length in `count`; the pointer stays valid for the life of the
// program.
const TCodePage* CodePages(size_t& count)
{
    count = std::size(kCodePages);
    return kCodePages;
}

// Only the table counts here, although DecodeWith and EncodeText can still try a number that is
// absent from it through the generic names.
bool IsListedCodePage(int32_t codePage)
{
    for (const TCodePage& c : kCodePages)
        if (c.codePage == codePage)
            return true;
    return false;
}

// Accepts only well-formed UTF-8. Overlong forms are refused (leads C0, C1 and 3- or 4-byte
// sequences below their range), as are surrogates, values past 0x10FFFF, stray continuation bytes
// and a sequence cut off at the end.
bool IsStrictUtf8(std::string_view s)
{
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        // Fast path over ASCII runs, a block at a time.
#if defined(__SSE2__)
        while (i + 16 <= n && !_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i))))
            i += 16;
#endif
        // The ASCII test for eight bytes at once breaks at the first word with a high bit; the
        // loop below then steps over any ASCII bytes before it one at a time.
        while (i + 8 <= n) {
            uint64_t w;
            std::memcpy(&w, s.data() + i, 8);
            if (w & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        // Leads from C2 to DF start two bytes, E0 to EF three and F0 to F4 four; any other byte
        // with the high bit set is not a lead.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte must lie before n: at i 0 with two extra bytes, n must be at
        // least 3.
        if (i + size_t(extra) >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += size_t(extra) + 1;
    }
    return true;
}

// Decodes `bytes` into `out` and reports the code page used. A codePage of -1 asks for detection;
// any other value is used as given. On failure `out` is empty and `usedCodePage` is left unset.
bool DecodeBytes(std::string_view bytes, int32_t codePage, std::u16string& out, int32_t& usedCodePage)
{
    const auto hasPrefix = [&](std::string_view p) { return bytes.substr(0, p.size()) == p; };
    struct TBom {
        std::string_view bytes;
        int32_t codePage;
    };
    // UTF-32LE's mark starts with UTF-16LE's, so it is tested first.
    static const TBom kBoms[] = {{std::string_view("\xFF\xFE\0\0", 4), 12000},
        {std::string_view("\0\0\xFE\xFF", 4), 12001}, {"\xEF\xBB\xBF", 65001}, {"\xFF\xFE", 1200}, {"\xFE\xFF", 1201}};
    int32_t bomCodePage = 0;
    size_t bomSize = 0;
    // Only the first mark that matches counts, so the table order decides between marks that share
    // their first bytes.
    for (const TBom& b : kBoms)
        if (hasPrefix(b.bytes)) {
            bomCodePage = b.codePage;
            bomSize = b.bytes.size();
            break;
        }
    if (codePage == -1) {
        if (bomCodePage) {
            codePage = bomCodePage;
        } else if (const int32_t utf16 = Utf16WithoutBom(bytes)) {
            codePage = utf16;
        } else if (IsStrictUtf8(bytes)) {
            codePage = 65001;
        } else {
            // Each candidate is fully decoded, and the first one that passes LooksDecoded is
            // taken. A failed attempt leaves its text in `out` until the fallback decoding
            // overwrites it.
            for (int32_t candidate : DetectCharsets(bytes))
                if (DecodeWith(bytes, candidate, out) && LooksDecoded(out)) {
                    usedCodePage = candidate;
                    return true;
                }
            codePage = 1252;
        }
    }
    // A mark is removed only when the code page in use is its own. A UTF-8 mark read as 1252, for
    // instance, stays in the text.
    if (bomCodePage == codePage)
        bytes.remove_prefix(bomSize);
    if (!DecodeWith(bytes, codePage, out)) {
        out.clear();
        return false;
    }
    usedCodePage = codePage;
    return true;
}

// -1 counts as UTF-8 here, as it does in EncodeText.
bool CanEncodeInPieces(int32_t codePage) { return codePage == -1 || codePage == 65001 || codePage == 1200 || codePage == 1201; }

// Encodes `text` for `sink`, adding a byte-order mark only when `first` is set. Other code pages
// are encoded whole through EncodeText, which adds its own marks whatever `first` says. A sink
// returning false stops the encoding and makes the result false. Each view passed to the sink
// points into reused thread-local storage, so it holds only until the sink returns.
bool EncodePiece(std::u16string_view text, int32_t codePage, bool first, const std::function<bool(std::string_view)>& sink)
{
    if (!CanEncodeInPieces(codePage)) {
        std::string whole;
        return EncodeText(text, codePage, whole) && sink(whole);
    }
    const bool utf8 = codePage == -1 || codePage == 65001;
    const bool bigEndian = codePage == 1201;
    // Reused between pieces: a fresh large block per piece would be paged in every time.
    static thread_local std::string piece;
    static thread_local std::string block;
    piece.clear();
    if (first)
        piece = utf8 ? "\xEF\xBB\xBF" : bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Up to 65536 units per piece.
    constexpr size_t kChunk = 1 << 16;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t n = std::min(kChunk, text.size() - pos);
        // Keep a surrogate pair in one piece.
        if (pos + n < text.size() && text[pos + n - 1] >= 0xD800 && text[pos + n - 1] <= 0xDBFF)
            --n;
        const std::u16string_view part = text.substr(pos, n);
        if (utf8) {
            // Kept at its size between pieces, so it is cleared only when it grows.
            const size_t prefix = piece.size(); // the byte-order mark of the first piece
            // Three bytes per unit covers every case, since a surrogate pair takes four bytes for
            // two units.
            if (block.size() < prefix + part.size() * 3)
                block.resize(prefix + part.size() * 3);
            std::memcpy(block.data(), piece.data(), prefix);
            // Cleared so that only the first piece carries the mark.
            piece.clear();
            if (!sink(std::string_view(block.data(), prefix + EncodeUtf8(part, block.data() + prefix))))
                return false;
            pos += n;
            continue;
        } else {
            // In UTF-16 the mark stays in `piece`, and the first chunk's bytes are written after
            // it.
            const size_t start = piece.size();
            piece.resize(start + part.size() * 2);
            char* dst = piece.data() + start;
            for (char16_t c : part) {
                *dst++ = bigEndian ? char(c >> 8) : char(c & 0xFF);
                *dst++ = bigEndian ? char(c & 0xFF) : char(c >> 8);
            }
        }
        if (!sink(piece))
            return false;
        piece.clear();
        pos += n;
    }
    // Sends what is still waiting, which is only ever the mark for an empty text.
    return piece.empty() || sink(piece);
}

// Streams the whole text as one piece sequence, with a mark for the Unicode forms.
bool EncodeTextTo(std::u16string_view text, int32_t codePage, const std::function<bool(std::string_view)>& sink)
{
    return EncodePiece(text, codePage, true, sink);
}

// Expects the file's `size` bytes stored at offset `size` in a buffer of at least twice that, and
// writes the UTF-16 units from offset 0. Fails, writing nothing, for any code page other than -1
// or 65001, for too little room, and for unmarked input that looks like another Unicode form
// (unless UTF-8 was asked for) or is not strict UTF-8.
bool DecodeUtf8InPlace(TBigBuffer& buffer, size_t size, int32_t codePage, size_t& units, bool& bom)
{
    units = 0;
    bom = false;
    if (codePage != -1 && codePage != 65001)
        return false;
    if (buffer.Capacity() < 2 * size)
        return false;
    std::string_view bytes(buffer.Data() + size, size);
    bom = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    // Asked for UTF-8, an unmarked file is read as UTF-8 whatever it looks like; strict UTF-8 then
    // decodes here exactly as DecodeBytes would decode it.
    const bool asked = codePage == 65001;
    // Marked input is not checked for strictness; the decoding below then takes it as it is.
    if (!bom && ((!asked && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF" ||
                                bytes.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4) || Utf16WithoutBom(bytes))) ||
                    !IsStrictUtf8(bytes)))
        return false;
    if (bom)
        bytes.remove_prefix(3);
    // Never more code units than bytes, and each piece is loaded before its units are stored: unit k
    // ends at byte 2(k+1) <= k+1 + size, at or before the first byte still to be read.
    units = Utf8ToUtf16(bytes, reinterpret_cast<char16_t*>(buffer.Data()));
    return true;
}

namespace {

// The bytes at the end of `piece` that start a sequence ending past it: they go with the next piece,
// so every piece ends where a character does, and a piece decodes as it would inside the whole.
size_t UnfinishedTail(std::string_view piece)
{
    // Goes back over at most three continuation bytes to the byte that should lead them.
    size_t lead = piece.size();
    while (lead > 0 && piece.size() - lead < 3 && (static_cast<unsigned char>(piece[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return 0;
    const unsigned char c = static_cast<unsigned char>(piece[--lead]);
    const size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 1;
    // Ending in E2 82 gives lead E2 with length 3 but two bytes present, so 2 are held back.
    // Ending in E2 82 AC gives 0, as does ending in an ASCII byte or on a string of continuation
    // bytes alone.
    return piece.size() - lead < length ? piece.size() - lead : 0;
}

} // namespace

// Reads and decodes a UTF-8 file straight into `buffer`, with the same acceptance as
// DecodeUtf8InPlace. `head` receives the file's first `headSize` raw bytes, mark included. `size`
// is filled by the read. Not UTF-8 takes precedence over a failed read in the result.
TUtf8Read ReadUtf8File(const std::string& path, int32_t codePage, TBigBuffer& buffer, size_t& size, size_t& units,
    bool& bom, std::string& head, size_t headSize)
{
    units = 0;
    bom = false;
    head.clear();
    size = 0;
    if (codePage != -1 && codePage != 65001)
        return TUtf8Read::NotUtf8;
    // The same tests as DecodeUtf8InPlace, piece by piece: a mark, or (asked for or not another
    // Unicode form) strict UTF-8.
    const bool asked = codePage == 65001;
    bool utf8 = true, first = true;
    char16_t* text = nullptr;
    const bool read = ReadFileInPieces(path,
        [&](size_t fileSize) {
            // Never more units than bytes; what stays unused is given back below.
            if (!buffer.Allocate(2 * fileSize))
                return false;
            text = reinterpret_cast<char16_t*>(buffer.Data());
            return true;
        },
        // Each piece goes where the text decoded from it will lie and is decoded in place, as
        // DecodeUtf8InPlace decodes a whole file: with u units decoded so far, a piece of n bytes
        // lies at byte 2u + n of the block and its units are stored from byte 2u on. So the block
        // touches hardly a page the text does not take, and no other buffer is needed.
        [&](size_t n) { return reinterpret_cast<char*>(text + units) + n; },
        [&](std::string_view piece, bool last, size_t& keep) {
            // Collected before any test, so even a file refused as not UTF-8 leaves its first
            // bytes here.
            if (head.size() < headSize)
                head.append(piece.substr(0, headSize - head.size()));
            // Only the first piece is looked at for a mark or for signs of UTF-16.
            if (first) {
                first = false;
                bom = piece.substr(0, 3) == "\xEF\xBB\xBF";
                if (!bom && !asked &&
                    (piece.substr(0, 2) == "\xFF\xFE" || piece.substr(0, 2) == "\xFE\xFF" ||
                        piece.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4) || Utf16WithoutBom(piece))) {
                    utf8 = false;
                    return false;
                }
                if (bom)
                    piece.remove_prefix(3);
            }
            // The last piece keeps nothing back, so a sequence cut off at the very end of the file
            // reaches the decoder.
            keep = last ? 0 : UnfinishedTail(piece);
            piece.remove_suffix(keep);
            // Checked as it is decoded: a piece that is not UTF-8 leaves the block to a read anew.
            size_t decoded = 0;
            if (bom)
                decoded = Utf8ToUtf16(piece, text + units);
            else if (!StrictUtf8ToUtf16(piece, text + units, decoded)) {
                utf8 = false;
                return false;
            }
            units += decoded;
            return true;
        },
        size);
    if (!utf8)
        return TUtf8Read::NotUtf8;
    if (!read)
        return TUtf8Read::Unreadable;
    // Gives back the space that was reserved in case each byte became a unit.
    buffer.Shrink(units * sizeof(char16_t));
    return TUtf8Read::Decoded;
}

// Encodes the whole text, with a byte-order mark for 65001 (and -1), 1200/1201 and 12000/12001 but
// not for other code pages. False when no converter opens the code page, or iconv meets an error
// it cannot skip; `out` is then empty.
bool EncodeText(std::u16string_view text, int32_t codePage, std::string& out)
{
    out.clear();
    if (codePage == -1)
        codePage = 65001;
    switch (codePage) {
    case 65001:
        out = "\xEF\xBB\xBF";
        AppendUtf8(out, text);
        return true;
    case 1200:
    case 1201: {
        const bool be = codePage == 1201;
        out.reserve(text.size() * 2 + 2);
        out += be ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t c : text) {
            const char hi = char(c >> 8), lo = char(c & 0xFF);
            out.push_back(be ? hi : lo);
            out.push_back(be ? lo : hi);
        }
        return true;
    }
    default:
        break;
    }
    std::string body;
    bool done = false;
    if (TIcuConverter conv = OpenIcu(codePage)) {
        UErrorCode status = U_ZERO_ERROR;
        // A first call with no destination only measures the output, which ICU reports with an
        // overflow status.
        const int32_t need = ucnv_fromUChars(conv.get(), nullptr, 0, reinterpret_cast<const UChar*>(text.data()),
            int32_t(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status)) {
            status = U_ZERO_ERROR;
            // The extra byte is for ICU's terminator, which the resize below drops.
            body.assign(size_t(need) + 1, '\0');
            ucnv_fromUChars(conv.get(), body.data(), int32_t(body.size()), reinterpret_cast<const UChar*>(text.data()),
                int32_t(text.size()), &status);
            if (U_SUCCESS(status)) {
                body.resize(size_t(need));
                done = true;
            }
        }
    }
    if (!done) {
        // Reached when ICU knows no name or fails; iconv reads the text as UTF-16LE bytes.
        iconv_t cd = OpenIconv(codePage, false);
        if (cd == iconv_t(-1))
            return false;
        std::string utf16;
        utf16.reserve(text.size() * 2);
        for (char16_t c : text) {
            utf16.push_back(char(c & 0xFF));
            utf16.push_back(char(c >> 8));
        }
        done = IconvRun(cd, utf16, body, false);
        iconv_close(cd);
        if (!done)
            return false;
    }
    // The UTF-32 converters are the plain LE and BE forms, so the mark is added here in front of
    // the body.
    if (codePage == 12000)
        out = std::string("\xFF\xFE\0\0", 4);
    else if (codePage == 12001)
        out = std::string("\0\0\xFE\xFF", 4);
    out += body;
    return true;
}

} // namespace cc
