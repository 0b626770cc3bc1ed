/*
 * Reads and writes the program's XML settings file, which holds the option fields, the audio
 * extraction program, the logins, the service addresses and the window layout. A table of keys
 * pairs each stored option field with a writer and a reader, so that saving, loading, listing and
 * taking back hand edits all walk the same rows. Saving first offers each secret to the secret
 * store, then builds the whole document with a small indenting writer and replaces the file
 * through QSaveFile. Loading parses the file with pugixml and fills the global records. It moves
 * secrets found in the file into the store and collects unknown or unreadable items in the result
 * instead of failing; an oversized or unparsable file is copied aside as ".bad" and the defaults
 * stay.
 */
#include "app/settingsfile.h"

#include "app/secrets.h"
#include "core/settings.h"
#include "services/opensubtitlesapi.h"
#include "services/translateapi.h"
#include "util/hashutils.h"
#include "util/log.h"
#include "util/sysutils.h"
#include "util/textfile.h"

#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QSaveFile>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace {

// A settings file is a few kilobytes; anything far larger is not one and is not parsed.
constexpr qint64 MaxSettingsFileSize = 4 * 1024 * 1024;

// ---- values as text

QString BoolText(bool value)
{
    // "1" and "0" are what ReadBool takes back, and "1" is the only text LoadSettings accepts as
    // true for SecretsInFile.
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Accepts "true" or "false" in any case, or any number, with surrounding blanks trimmed: "0.0"
// gives false, " 2 " gives true, and "yes" gives no value.
std::optional<bool> ReadBool(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number != 0.0;
}

// Strict decimal; the field keeps the low bits, as a narrower integer does.
std::optional<int64_t> ReadInt(const QString& text)
{
    bool ok = false;
    // Base 10 only, so "0x10", "12abc" and values past the 64-bit range all fail instead of being
    // read in part.
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<float> ReadFloat(const QString& text)
{
    // A NaN fallback marks failure, so text that itself reads as NaN is refused as well.
    const float value = StrToSingle(text, std::nanf(""));
    if (std::isnan(value))
        return std::nullopt;
    return value;
}

// ---- the "CUDR.Settings" keys: one row per stored field

struct TKey
{
    // The key is the element name in the file and the map key in SettingsValues and KeepHandEdits.
    const char* Key;
    std::function<QString()> Write;
    // False when the text could not be read (the field is left as it was).
    std::function<bool(const QString&)> Read;
};

// Text is stored exactly as read, blanks included, so its Read never fails.
template <typename T>
TKey Text(const char* key, T TOptions::* field)
{
    return {key, [field] { return Options.*field; }, [field](const QString& t) { Options.*field = t; return true; }};
}

// On unreadable text the field keeps its value and Read reports false, which LoadSettings turns
// into a note.
template <typename T>
TKey Bool(const char* key, T TOptions::* field)
{
    return {key, [field] { return BoolText(Options.*field); }, [field](const QString& t) {
                auto v = ReadBool(t);
                if (v)
                    Options.*field = *v;
                return v.has_value();
            }};
}

// Enums are written as their unsigned number and read back through their underlying type. One-byte
// fields keep the low bits, so "300" gives 44. Every other field is held to [0, INT32_MAX], so
// "5000000000" gives 2147483647 and "-5" gives 0.
template <typename T>
TKey Int(const char* key, T TOptions::* field)
{
    return {key,
            [field] {
                if constexpr (std::is_enum_v<T>)
                    return QString::number(static_cast<unsigned>(Options.*field));
                else
                    return QString::number(Options.*field);
            },
            [field](const QString& t) {
                auto v = ReadInt(t);
                if (v) {
                    if constexpr (std::is_enum_v<T>)
                        Options.*field = static_cast<T>(static_cast<std::underlying_type_t<T>>(*v));
                    else if constexpr (sizeof(T) == 1)
                        Options.*field = static_cast<T>(*v);
                    else
                        // Times and lengths: a value past what a time holds would overflow wherever
                        // it is added to one.
                        Options.*field = static_cast<T>(std::clamp<int64_t>(*v, 0, INT32_MAX));
                }
                return v.has_value();
            }};
}

// Frame rates and speeds: "." written, "." or "," read; a rate that is unreadable or not positive keeps
// the field, since 0 would zero every frame-based time.
template <typename T>
TKey Float(const char* key, T TOptions::* field)
{
    // "23.976" is accepted; "0", "-1" or "abc" return false and leave the field as it was.
    return {key, [field] { return SingleToStr(static_cast<float>(Options.*field)); }, [field](const QString& t) {
                auto v = ReadFloat(t);
                if (!v || *v <= 0.0f)
                    return false;
                Options.*field = static_cast<T>(*v);
                return true;
            }};
}

const std::vector<TKey>& Keys()
{
    // Built once on the first call. Its order is the order the elements are written in; reading
    // matches them by name, so the order within the file does not matter.
    static const std::vector<TKey> keys = {
        Bool("CheckForUpdates", &TOptions::CheckForUpdates),
        Bool("ShowAtStartup", &TOptions::ShowAtStartup),
        Text("Language", &TOptions::Language),
        Text("TimeFormat", &TOptions::TimeFormat),
        Text("DurationFormat", &TOptions::DurationFormat),
        Float("FPS", &TOptions::FPS),
        Float("NewFPS", &TOptions::NewFPS),
        Int("FakeStart", &TOptions::FakeStart),
        Text("SearchedText", &TOptions::SearchedText),
        Int("ShiftTime", &TOptions::ShiftTime),
        Int("MaxLineLength", &TOptions::MaxLineLength),
        Float("MaxCharsPerSec", &TOptions::MaxCharsPerSec),
        Int("MinDuration", &TOptions::MinDuration),
        Int("MaxDuration", &TOptions::MaxDuration),
        Int("SeekValue", &TOptions::SeekValue),
        Int("NewSubtitleMS", &TOptions::NewSubtitleMS),
        Int("SubtitlePause", &TOptions::SubtitlePause),
        Bool("WorkWithTags", &TOptions::WorkWithTags),
        Bool("AskToExtractWav", &TOptions::AskToExtractWav),
        Int("AutoBackup", &TOptions::AutoBackup),
        Text("ProhibitedChars", &TOptions::ProhibitedChars),
        Text("RepeatableChars", &TOptions::RepeatableChars),
        Bool("DotsOnSplit", &TOptions::DotsOnSplit),
        Text("Hunspell", &TOptions::HunspellLang),
        Int("DblClickMode", &TOptions::DblClickMode),
        Int("DblClickModeVal", &TOptions::DblClickModeVal),
        Int("ShiftDblClickMode", &TOptions::ShiftDblClickMode),
        Int("ShiftDblClickModeVal", &TOptions::ShiftDblClickModeVal),
        Int("ShowSubtitleMode", &TOptions::ShowSubtitleMode),
        Text("NetworkAddress", &TOptions::NetworkAddress),
        Text("NetworkNamespace", &TOptions::NetworkNamespace),
        Text("UpdateURL", &TOptions::UpdateURL),
    };
    return keys;
}

// ---- writing

QString Escape(const QString& text, bool elementText)
{
    // elementText chooses between element text and an attribute value wrapped in double quotes.
    // Inside attributes a single quote needs no escaping, but a newline or tab would be turned
    // into a space by the reader's attribute normalisation, so "a\tb" becomes "a&#9;b". A carriage
    // return is always written as a reference because line-end handling would fold it into a
    // newline. Any other character below 0x20 becomes a numeric reference, so U+0001 becomes
    // "&#1;".
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'':
            if (elementText)
                out += QLatin1String("&apos;");
            else
                out += c;
            break;
        // Line ends and tabs would be normalised away by any reader: written as references.
        case '\r': out += QLatin1String("&#13;"); break;
        case '\n': out += elementText ? QStringLiteral("\n") : QStringLiteral("&#10;"); break;
        case '\t': out += elementText ? QStringLiteral("\t") : QStringLiteral("&#9;"); break;
        default:
            // Other control characters cannot stand in XML 1.0 as they are; as references the
            // reader takes them back.
            if (c.unicode() >= 0x20)
                out += c;
            else
                out += QStringLiteral("&#%1;").arg(c.unicode());
        }
    }
    return out;
}

using TAttrs = std::vector<std::pair<const char*, QString>>;

// Builds the document as text, indented two spaces per open element. Each Open must be paired with
// a Close of the same name, since nothing here checks the pairing and Close only lowers the depth.
class TWriter
{
public:
    void Open(const char* name, const TAttrs& attributes = {})
    {
        Start(name, attributes);
        FText += QLatin1String(">\n");
        ++FDepth;
    }
    void Close(const char* name)
    {
        --FDepth;
        Indent();
        FText += QLatin1String("</") + QLatin1String(name) + QLatin1String(">\n");
    }
    void Empty(const char* name, const TAttrs& attributes)
    {
        Start(name, attributes);
        FText += QLatin1String("/>\n");
    }
    void TextElement(const char* name, const QString& text)
    {
        // Empty text is written as "<name/>", which reads back as an empty value, so an empty
        // field survives a round trip.
        if (text.isEmpty())
            return Empty(name, {});
        Indent();
        FText += QLatin1Char('<') + QLatin1String(name) + QLatin1Char('>') + Escape(text, true) + QLatin1String("</") +
                 QLatin1String(name) + QLatin1String(">\n");
    }
    QByteArray Bytes() const
    {
        // A UTF-8 byte order mark and the XML declaration come before the text, which is encoded
        // as UTF-8.
        return QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") + FText.toUtf8();
    }

private:
    void Indent() { FText += QString(FDepth * 2, QLatin1Char(' ')); }
    void Start(const char* name, const TAttrs& attributes)
    {
        Indent();
        FText += QLatin1Char('<') + QLatin1String(name);
        for (const auto& [attribute, value] : attributes)
            FText += QLatin1Char(' ') + QLatin1String(attribute) + QLatin1String("=\"") + Escape(value, false) + QLatin1Char('"');
    }

    QString FText;
    int FDepth = 0;
};

// Floats go through the same SingleToStr as the Float keys. Callers widen integers with
// int64_t{...}, whose braces refuse any narrowing conversion at compile time.
QString Num(float value)
{
    return SingleToStr(value);
}

QString Num(int64_t value)
{
    return QString::number(value);
}

// ---- reading

QString Attr(const pugi::xml_node& node, const char* name)
{
    // A missing attribute gives an empty string here, so for example an absent Address clears the
    // stored address.
    return QString::fromUtf8(node.attribute(name).value());
}

// Notes go straight into the list given to the constructor, which is the load result's Ignored
// list. That list must therefore outlive the reader.
class TReader
{
public:
    explicit TReader(QStringList& ignored) : FIgnored(ignored) {}

    void Note(const QString& what)
    {
        FIgnored << what;
        Debug(QStringLiteral("Settings: ") + what);
    }

    // A missing attribute returns the default without a note; an unreadable one returns the
    // default and is noted.
    bool Bool(const pugi::xml_node& node, const char* name, bool defaultValue)
    {
        if (!node.attribute(name))
            return defaultValue;
        auto v = ReadBool(Attr(node, name));
        if (!v)
            Note(QStringLiteral("unreadable %1/@%2").arg(QLatin1String(node.name()), QLatin1String(name)));
        return v.value_or(defaultValue);
    }

    // 8-bit fields keep the low bits; others are held to [low, high].
    template <typename T>
    void Int(const pugi::xml_node& node, const char* name, T& field, int64_t low = std::numeric_limits<T>::min(),
             int64_t high = std::numeric_limits<T>::max())
    {
        // A missing attribute leaves the field untouched. With the default bounds, a value outside
        // T's range saturates rather than wraps. With bounds given, MainW "-10" becomes 0.
        if (!node.attribute(name))
            return;
        if (auto v = ReadInt(Attr(node, name)))
            field = static_cast<T>(sizeof(T) == 1 ? *v : std::clamp(*v, low, high));
        else
            Note(QStringLiteral("unreadable %1/@%2").arg(QLatin1String(node.name()), QLatin1String(name)));
    }

    // Unlike the Float keys, any finite value is taken here, zero and negatives included; only
    // unreadable text is refused.
    void Float(const pugi::xml_node& node, const char* name, float& field)
    {
        if (!node.attribute(name))
            return;
        if (auto v = ReadFloat(Attr(node, name)))
            field = *v;
        else
            Note(QStringLiteral("unreadable %1/@%2").arg(QLatin1String(node.name()), QLatin1String(name)));
    }

    // Each coordinate is read on its own, so a missing one keeps the rectangle's earlier value.
    void Rect(const pugi::xml_node& node, TLayoutRect& rect)
    {
        Float(node, "x", rect.X);
        Float(node, "y", rect.Y);
        Float(node, "w", rect.W);
        Float(node, "h", rect.H);
    }

private:
    QStringList& FIgnored;
};

// A secret as the file holds it: empty, or one an older settings file kept there (Base64-encoded,
// or in clear for the translator's key). Such a one moves into the store; where the store does not
// take it, it lasts for the session only and is noted in *notKept, since the next save leaves it out
// of the file. An empty one is read from the store, unless it is not wanted (a login without a user
// needs no password, and asking a keyring that does not run would hold the start).
QString ReadSecret(const QString& fileValue, bool encoded, const char* name, bool wanted, TReader& reader,
                   QStringList& notKept, bool fileMayKeep = false)
{
    // With nothing in the file, a wanted secret comes from the store; an absent entry gives an
    // empty string.
    if (fileValue.isEmpty())
        return wanted ? SecretStore().Read(QLatin1String(name)).value_or(QString()) : QString();
    // The network key and the subtitle database password are stored Base64-encoded; the translator
    // key arrives in clear.
    const std::optional<QString> value = encoded ? DecodeBase64String(fileValue) : std::optional<QString>(fileValue);
    if (!value) {
        reader.Note(QStringLiteral("unreadable secret %1").arg(QLatin1String(name)));
        return wanted ? SecretStore().Read(QLatin1String(name)).value_or(QString()) : QString();
    }
    // The value read from the file is returned whichever branch runs, so the session uses it even
    // when it is not kept.
    if (SecretStore().Write(QLatin1String(name), *value))
        Debug(QStringLiteral("Settings: secret %1 moved from the settings file into the keyring").arg(QLatin1String(name)));
    else if (fileMayKeep && Options.SecretsInFile)
        Debug(QStringLiteral("Settings: no keyring took secret %1; the settings file keeps it, as the user chose").arg(QLatin1String(name)));
    else {
        notKept << QLatin1String(name);
        Debug(QStringLiteral("Settings: no keyring took secret %1; it lasts for this session and leaves the settings file").arg(QLatin1String(name)));
    }
    return *value;
}

void ReadWorkspace(const pugi::xml_node& workspace, TWorkspaceLayout& layout, TReader& reader)
{
    // The waveform width and workspace mode are read silently. A missing, unreadable or
    // non-positive "r" gives 100, while "250" gives 250. Only style 1 selects the alternative
    // mode; any other value selects the classic one.
    layout.HasWorkspace = true;
    {
        auto r = ReadInt(Attr(workspace, "r"));
        Options.WaveformWidth = r && *r > 0 ? static_cast<float>(*r) : 100.0f;
        auto style = ReadInt(Attr(workspace, "style"));
        WorkspaceMode = style && *style == 1 ? TWorkspaceMode::wsmAlternative : TWorkspaceMode::wsmClassic;
    }
    for (pugi::xml_node child : workspace.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const QLatin1String name(child.name());
        if (name == QLatin1String("Colors")) {
            layout.HasColors = true;
            // Attributes id1 to id6 fill Colors[0] to Colors[5]; missing ones keep their values.
            for (int i = 0; i < 6; ++i)
                reader.Int(child, QStringLiteral("id%1").arg(i + 1).toLatin1().constData(), layout.Colors[i]);
        } else if (name == QLatin1String("Main")) {
            layout.HasMain = true;
            // Far past any screen, yet clear of overflow where the window's edges are worked out.
            constexpr int64_t Far = int64_t(1) << 24;
            reader.Int(child, "x", layout.MainX, -Far, Far);
            reader.Int(child, "y", layout.MainY, -Far, Far);
            reader.Int(child, "w", layout.MainW, 0, Far);
            reader.Int(child, "h", layout.MainH, 0, Far);
            // A missing "simple" counts as true.
            layout.Simple = reader.Bool(child, "simple", true);
        } else if (name == QLatin1String("Editor")) {
            layout.HasEditor = true;
            reader.Rect(child, layout.Editor);
            layout.Translator = reader.Bool(child, "translator", false);
        } else if (name == QLatin1String("Subtitles")) {
            layout.HasSubtitles = true;
            reader.Rect(child, layout.Subtitles);
            static const char* const columns[] = {"number", "pause", "show", "hide", "duration", "style", "actor"};
            for (int i = 0; i < 7; ++i)
                layout.Columns[i] = reader.Bool(child, columns[i], i < 5);
        } else if (name == QLatin1String("Visual")) {
            layout.HasVisual = true;
            reader.Rect(child, layout.Visual);
        } else if (name == QLatin1String("Video")) {
            layout.HasVideo = true;
            reader.Rect(child, layout.Video);
            layout.VideoVisible = reader.Bool(child, "visible", false);
            layout.AutoScroll = reader.Bool(child, "autoscroll", false);
        } else if (name == QLatin1String("Waveform")) {
            layout.HasWaveform = true;
            reader.Rect(child, layout.Waveform);
            layout.WaveformVisible = reader.Bool(child, "visible", false);
        } else {
            // An unknown child is noted and skipped, and the remaining children are still read.
            reader.Note(QStringLiteral("unknown element CUDR.Workspace/%1").arg(name));
        }
    }
}

// The original file stays where it is; only a copy is made. The earlier ".bad" copy is removed
// first because QFile::copy does not overwrite an existing file.
void SetAside(const QString& fileName, const QString& why, TSettingsLoadResult& result)
{
    result.Status = TSettingsLoad::Malformed;
    result.Ignored << why;
    const QString bad = fileName + QLatin1String(".bad");
    QFile::remove(bad);
    const bool copied = QFile::copy(fileName, bad);
    Debug(QStringLiteral("Settings file %1 not used (%2); %3; defaults used")
              .arg(fileName, why, copied ? QStringLiteral("copied to ") + bad : QStringLiteral("could not copy it aside")));
}

}  // namespace

// The key names in table order.
QStringList SettingsKeys()
{
    QStringList keys;
    for (const TKey& k : Keys())
        keys << QLatin1String(k.Key);
    return keys;
}

// Each field's current text exactly as it would be written. LoadSettings' caller can keep this as
// the snapshot that KeepHandEdits compares against.
QMap<QString, QString> SettingsValues()
{
    QMap<QString, QString> values;
    for (const TKey& k : Keys())
        values.insert(QLatin1String(k.Key), k.Write());
    return values;
}

// Takes back a value edited in the file while the program ran, but only where the program left
// that field as it was loaded. For example, if the snapshot holds MaxLineLength "43", memory still
// holds 43 and the file now says "50", the field becomes 50. Had the program changed it to 45, the
// 45 would stay. An unreadable file or document changes nothing.
void KeepHandEdits(const QString& fileName, const QMap<QString, QString>& loaded)
{
    const std::optional<QByteArray> bytes = ReadSmallFile(fileName, MaxSettingsFileSize);
    if (!bytes)
        return;
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes->constData(), static_cast<size_t>(bytes->size())))
        return;
    // With no CUDR.Settings element this is a null node, whose children are null as well, so every
    // key is skipped.
    const pugi::xml_node settings = doc.child("CUDR.Settings");
    for (const TKey& k : Keys()) {
        const pugi::xml_node element = settings.child(k.Key);
        const auto was = loaded.constFind(QLatin1String(k.Key));
        // A key is skipped when it is absent from the file, absent from the snapshot, or changed
        // in memory since loading.
        if (!element || was == loaded.constEnd() || k.Write() != *was)
            continue;
        const QString onDisk = QString::fromUtf8(element.child_value());
        // An unreadable value on disk leaves the field unchanged, because Read reports false and
        // no message is logged.
        if (onDisk != *was && k.Read(onDisk))
            Debug(QStringLiteral("Settings: %1 changed in the file while the program ran; the file's value is kept")
                      .arg(QLatin1String(k.Key)));
    }
}

QByteArray SettingsFileBytes(const TWorkspaceLayout& layout)
{
    // With no secret names given, every secret attribute is written empty.
    return SettingsFileBytes(layout, {});
}

QByteArray SettingsFileBytes(const TWorkspaceLayout& layout, const QStringList& secretsInFile)
{
    // Only the secrets named by SaveSettings, those no store accepted and the user let the file
    // keep, are written, Base64-encoded.
    const auto secret = [&](const char* name, const QString& value) {
        return secretsInFile.contains(QLatin1String(name)) ? EncodeBase64String(value) : QString();
    };
    TWriter w;
    w.Open("CUDR.Settings");
    for (const TKey& k : Keys())
        w.TextElement(k.Key, k.Write());
    // Only once the user agreed, so a default file keeps its shape.
    if (Options.SecretsInFile)
        w.TextElement("SecretsInFile", BoolText(true));
    // Service addresses are ours, not the layout's: written only when set, so a default file keeps its shape.
    // Its application key is a secret: the attribute stays, empty.
    const TTranslatorSettings& translator = TranslatorSettings();
    // Written only when an address is set or the key differs from a default-constructed
    // TTranslatorSettings; the AppId attribute is always empty.
    if (!translator.Address.isEmpty() || translator.AppId != TTranslatorSettings().AppId)
        w.Empty("Translator", {{"Address", translator.Address}, {"AppId", QString()}});
    w.Close("CUDR.Settings");

    w.Open("CUDR.Audio");
    w.Empty("App", {{"FileName", AudioExtract.FileName}, {"Params", AudioExtract.Params}, {"SC", AudioExtract.SC}});
    w.Close("CUDR.Audio");

    // Secrets live in the secret store; their attributes stay, empty, so the layout is unchanged, unless
    // no keyring keeps them and the user chose the file.
    w.Open("CUDR.Network");
    // The network key is Base64-encoded only when named in secretsInFile; otherwise its attribute
    // is written empty.
    w.Empty("Login", {{"User", Network.User}, {"Key", secret(SecretNetworkKey, Network.Key)}, {"Poll", Num(int64_t{Network.Poll})}});
    w.Close("CUDR.Network");

    w.Open("CUDR.OpenSubtitles");
    w.Empty("Login", {{"User", OpenSubtitles.User}, {"Pass", secret(SecretOpenSubtitlesPass, OpenSubtitles.Pass)}});
    // The Server element is left out entirely when no address is set.
    if (!DatabaseSettings().Address.isEmpty())
        w.Empty("Server", {{"Address", DatabaseSettings().Address}});
    w.Close("CUDR.OpenSubtitles");

    w.Open("CUDR.Workspace", {{"style", Num(int64_t{static_cast<uint8_t>(WorkspaceMode)})},
                              {"r", Num(static_cast<int64_t>(std::trunc(Options.WaveformWidth)))}});
    const auto& c = layout.Colors;
    w.Empty("Colors", {{"id1", Num(int64_t{c[0]})}, {"id2", Num(int64_t{c[1]})}, {"id3", Num(int64_t{c[2]})},
                       {"id4", Num(int64_t{c[3]})}, {"id5", Num(int64_t{c[4]})}, {"id6", Num(int64_t{c[5]})}});
    w.Empty("Main", {{"x", Num(int64_t{layout.MainX})}, {"y", Num(int64_t{layout.MainY})}, {"w", Num(int64_t{layout.MainW})},
                     {"h", Num(int64_t{layout.MainH})}, {"simple", BoolText(layout.Simple)}});
    // Rectangle attributes come first, as x, y, w and h, followed by any extras.
    auto rect = [](const TLayoutRect& r, TAttrs more) {
        TAttrs all{{"x", Num(r.X)}, {"y", Num(r.Y)}, {"w", Num(r.W)}, {"h", Num(r.H)}};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    w.Empty("Editor", rect(layout.Editor, {{"translator", BoolText(layout.Translator)}}));
    const auto& col = layout.Columns;
    w.Empty("Subtitles", rect(layout.Subtitles, {{"number", BoolText(col[0])}, {"pause", BoolText(col[1])}, {"show", BoolText(col[2])},
                                              {"hide", BoolText(col[3])}, {"duration", BoolText(col[4])}, {"style", BoolText(col[5])},
                                              {"actor", BoolText(col[6])}}));
    w.Empty("Visual", rect(layout.Visual, {}));
    w.Empty("Video", rect(layout.Video, {{"visible", BoolText(layout.VideoVisible)}, {"autoscroll", BoolText(layout.AutoScroll)}}));
    w.Empty("Waveform", rect(layout.Waveform, {{"visible", BoolText(layout.WaveformVisible)}}));
    w.Close("CUDR.Workspace");
    return w.Bytes();
}

bool SaveSettings(const QString& fileName, const TWorkspaceLayout& layout, QString* error)
{
    Debug(QStringLiteral("Save settings"));
    // The built-in application key is no secret of the user's: the store holds only another one.
    const QString appId = TranslatorSettings().AppId != TTranslatorSettings().AppId ? TranslatorSettings().AppId : QString();
    const std::pair<const char*, QString> secrets[] = {
        {SecretNetworkKey, Network.Key}, {SecretOpenSubtitlesPass, OpenSubtitles.Pass}, {SecretTranslatorAppId, appId}};
    QStringList inFile;
    for (const auto& [name, value] : secrets) {
        // A secret the store accepted, or an empty one, needs nothing more. A refused one goes
        // into the file only when the user allowed it and it is not the translator key; otherwise
        // it is lost when the session ends.
        if (SecretStore().Write(QLatin1String(name), value) || value.isEmpty())
            continue;
        if (Options.SecretsInFile && std::strcmp(name, SecretTranslatorAppId) != 0)
            inFile << QLatin1String(name);
        else
            Debug(QStringLiteral("Save settings: no keyring took secret %1; it is not kept after this session").arg(QLatin1String(name)));
    }

    // QSaveFile writes to a temporary file and replaces the target only on commit. A failure at
    // any step leaves the old settings file as it was, and an uncommitted QSaveFile is discarded
    // when it is destroyed.
    QSaveFile file(fileName);
    QString why;
    if (!file.open(QIODevice::WriteOnly))
        why = file.errorString();
    else {
        // Owner-only access, since the file can carry Base64-encoded secrets.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (file.write(SettingsFileBytes(layout, inFile)) < 0 || !file.commit())
            why = file.errorString();
    }
    if (why.isEmpty())
        return true;
    Debug(QStringLiteral("Save settings failed: %1: %2").arg(fileName, why));
    // error is optional; on failure the reason is logged either way.
    if (error)
        *error = why;
    return false;
}

TSettingsLoadResult LoadSettings(const QString& fileName, TWorkspaceLayout& layout)
{
    TSettingsLoadResult result;
    const QFileInfo info(fileName);
    // A missing file returns the default-constructed result and leaves the layout and records
    // untouched.
    if (!info.exists())
        return result;
    Debug(QStringLiteral("Load settings"));
    QString why;
    const std::optional<QByteArray> read = ReadSmallFile(fileName, MaxSettingsFileSize, &why);
    if (!read) {
        // Only an oversized regular file is copied aside; other read failures leave the file
        // alone.
        if (info.isFile() && info.size() > MaxSettingsFileSize) {
            SetAside(fileName, QStringLiteral("%1 bytes, too large for a settings file").arg(info.size()), result);
            return result;
        }
        // A pipe or a device is no settings file: the defaults are used, and the close writes a file.
        if (info.isFile())
            result.Status = TSettingsLoad::Malformed;
        result.Ignored << why;
        Debug(QStringLiteral("Settings file %1 not read: %2; defaults used").arg(fileName, why));
        return result;
    }
    const QByteArray& bytes = *read;
    pugi::xml_document doc;
    // A text of blanks alone (a search for two spaces) is a value like any other.
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                                                          pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!parsed || !doc.first_child()) {
        SetAside(fileName,
                 parsed ? QStringLiteral("no element") : QStringLiteral("%1 at byte %2").arg(QLatin1String(parsed.description())).arg(parsed.offset),
                 result);
        return result;
    }
    // From here every problem becomes a note, and the remaining items still load.
    result.Status = TSettingsLoad::Loaded;
    TReader reader(result.Ignored);

    // Children are taken in file order, so a repeated key ends with its last readable value.
    if (pugi::xml_node settings = doc.child("CUDR.Settings")) {
        for (pugi::xml_node child : settings.children()) {
            if (child.type() != pugi::node_element)
                continue;
            if (std::strcmp(child.name(), "Translator") == 0) {
                // The address is replaced even when empty, but the key only when one was found, so
                // the built-in key otherwise stays.
                TranslatorSettings().Address = Attr(child, "Address");
                const QString appId = ReadSecret(Attr(child, "AppId"), false, SecretTranslatorAppId, true, reader, result.SecretsNotKept);
                if (!appId.isEmpty())
                    TranslatorSettings().AppId = appId;
                continue;
            }
            if (std::strcmp(child.name(), "SecretsInFile") == 0) {
                // Only the exact text "1", after trimming, turns this on; "true" turns it off.
                Options.SecretsInFile = QString::fromUtf8(child.child_value()).trimmed() == QLatin1String("1");
                continue;
            }
            const TKey* key = nullptr;
            for (const TKey& k : Keys())
                if (std::strcmp(k.Key, child.name()) == 0)
                    key = &k;
            if (!key) {
                reader.Note(QStringLiteral("unknown key %1").arg(QString::fromUtf8(child.name())));
                continue;
            }
            if (!key->Read(QString::fromUtf8(child.child_value())))
                reader.Note(QStringLiteral("unreadable value of %1: kept %2").arg(QLatin1String(key->Key), key->Write()));
        }
    }
    // Each App element overwrites the last, so the final one wins, and its missing attributes
    // become empty.
    for (pugi::xml_node app : doc.child("CUDR.Audio").children("App")) {
        AudioExtract.FileName = Attr(app, "FileName");
        AudioExtract.Params = Attr(app, "Params");
        AudioExtract.SC = Attr(app, "SC");
    }
    for (pugi::xml_node login : doc.child("CUDR.Network").children("Login")) {
        Network.User = Attr(login, "User");
        // The store is asked for the key only when a user is named.
        Network.Key = ReadSecret(Attr(login, "Key"), true, SecretNetworkKey, !Network.User.isEmpty(), reader, result.SecretsNotKept,
                                 true);
        reader.Int(login, "Poll", Network.Poll);
        // A zero poll, whether read or left from before because the attribute was missing, becomes
        // 5.
        if (Network.Poll == 0)
            Network.Poll = 5;
    }
    for (pugi::xml_node login : doc.child("CUDR.OpenSubtitles").children("Login")) {
        OpenSubtitles.User = Attr(login, "User");
        OpenSubtitles.Pass = ReadSecret(Attr(login, "Pass"), true, SecretOpenSubtitlesPass, !OpenSubtitles.User.isEmpty(), reader,
                                        result.SecretsNotKept, true);
    }
    for (pugi::xml_node server : doc.child("CUDR.OpenSubtitles").children("Server"))
        DatabaseSettings().Address = Attr(server, "Address");
    pugi::xml_node workspace = doc.child("CUDR.Workspace");
    // A workspace element with no child node at all is skipped, so its "r" and "style" attributes
    // leave the waveform width and mode as they were.
    if (workspace && workspace.first_child())
        ReadWorkspace(workspace, layout, reader);

    // Known sections are read above by name; here any other top-level element is only noted.
    static const char* const known[] = {"CUDR.Settings", "CUDR.Audio", "CUDR.Network", "CUDR.OpenSubtitles", "CUDR.Workspace"};
    for (pugi::xml_node top : doc.children()) {
        if (top.type() != pugi::node_element)
            continue;
        if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return std::strcmp(k, top.name()) == 0; }))
            reader.Note(QStringLiteral("unknown element %1").arg(QString::fromUtf8(top.name())));
    }
    // The status is Loaded even when notes were collected; callers see the problems in Ignored and
    // SecretsNotKept.
    return result;
}
