// A stand-in for the format engine: it holds what the test tells it, answers through the engine's
// entry points and records how it was called, so the bridge's side of the boundary can be checked.
#include "captioncore.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#define FAKE_API extern "C" __attribute__((visibility("default")))

namespace {

struct TSub {
    int32_t Initial;
    int32_t Final;
    std::u16string Text;
    std::vector<unsigned char> Extra;
    const void* Record = nullptr; // as handed to AddSubtitle
};

struct TFormat {
    std::u16string Description;
    std::u16string Extensions;
    bool Describable;
};

struct TState {
    std::vector<TFormat> Formats;
    std::vector<TSub> Loaded;
    std::vector<TSub> Added;
    int32_t ExtraKind = 0;
    int32_t CurrentFormat = 0;
    int32_t LoadResult = 1;
    int32_t Tags = 0;
    std::string Calls;
    std::string Records;
    std::string Header;
    std::string Save;
    std::string Result;
};

TState& State()
{
    static TState state;
    return state;
}

[[maybe_unused]] std::u16string Text(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

[[maybe_unused]] std::string Narrow(const std::u16string& s)
{
    std::string r;
    for (char16_t c : s)
        r += c < 128 ? static_cast<char>(c) : '?';
    return r;
}

void Call(const std::string& what) { State().Calls += what + ";"; }

// The two-call protocol: store the needed length, copy at most the caller's length.
[[maybe_unused]] void Give(const std::u16string& text, char16_t* buffer, int32_t* length)
{
    const int32_t room = *length;
    if (buffer && room > 0)
        std::memcpy(buffer, text.data(), sizeof(char16_t) * std::min<size_t>(room, text.size()));
    *length = static_cast<int32_t>(text.size());
}

[[maybe_unused]] std::string Hex(const void* data, size_t size)
{
    std::string r;
    char b[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(b, sizeof b, "%02X", static_cast<const unsigned char*>(data)[i]);
        r += b;
    }
    return r;
}

[[maybe_unused]] std::string Str(const char* s) { return s ? std::string("\"") + s + "\"" : std::string("null"); }

} // namespace

// ---- Control of the fake, for the tests only. ----

FAKE_API void Fake_Reset() { State() = TState{}; }

FAKE_API void Fake_AddFormat(const char16_t* description, const char16_t* extensions, int32_t describable)
{
    State().Formats.push_back({Text(description), Text(extensions), describable != 0});
}

FAKE_API void Fake_AddLoaded(int32_t initial, int32_t final, const char16_t* text, const void* extra, int32_t size)
{
    TSub sub{initial, final, Text(text), {}};
    if (extra && size > 0)
        sub.Extra.assign(static_cast<const unsigned char*>(extra), static_cast<const unsigned char*>(extra) + size);
    State().Loaded.push_back(sub);
}

FAKE_API void Fake_SetDocument(int32_t extraKind, int32_t currentFormat, int32_t loadResult)
{
    State().ExtraKind = extraKind;
    State().CurrentFormat = currentFormat;
    State().LoadResult = loadResult;
}

// "calls", "records", "header", "save" or "tags".
FAKE_API const char* Fake_Log(const char* what)
{
    TState& s = State();
    const std::string w(what);
    s.Result = w == "calls" ? s.Calls : w == "records" ? s.Records : w == "header" ? s.Header : w == "save" ? s.Save
        : w == "tags" ? std::to_string(s.Tags) : std::string();
    return s.Result.c_str();
}

// ---- Entry points. ----

CC_API int32_t GetModuleVersion(void)
{
    Call("GetModuleVersion");
    return 0x123;
}

#ifndef FAKE_PARTIAL

CC_API int32_t GetModuleDescription(char16_t* buffer, int32_t* length)
{
    Call("GetModuleDescription(" + std::to_string(*length) + (buffer && !buffer[0] && *length == 0 ? ",empty)" : ")"));
    Give(u"Fake engine", buffer, length);
    return 1;
}

CC_API int32_t GetSupportedFormatsCount(void) { return static_cast<int32_t>(State().Formats.size()); }

CC_API int32_t LoadSubtitleFromText(const char16_t* text, float fps, int32_t formatIndex)
{
    Call("LoadSubtitleFromText(" + Narrow(Text(text)) + "," + std::to_string(fps) + "," + std::to_string(formatIndex) + ")");
    return State().LoadResult;
}

CC_API int32_t LoadSubtitleFile(const char16_t* fileName, float fps, int32_t formatIndex, int32_t encoding, int32_t append)
{
    Call("LoadSubtitleFile(" + std::to_string(fps) + "," + std::to_string(formatIndex) + "," + std::to_string(encoding)
        + "," + std::to_string(append) + ")");
    (void)fileName;
    return State().LoadResult;
}

CC_API void CreateNewSubtitle(void)
{
    Call("CreateNewSubtitle");
    State().Added.clear();
}

CC_API int32_t GetFileFormat(const char16_t* fileName)
{
    Call("GetFileFormat(" + Narrow(Text(fileName)) + ")");
    return 2;
}

CC_API int32_t SaveSubtitleFile(const char16_t* fileName, int32_t formatIndex, float fps, int32_t encoding,
    int32_t fromIndex, int32_t toIndex, const void* header)
{
    TState& s = State();
    Call("SaveSubtitleFile");
    s.Save = Narrow(Text(fileName)) + "|" + std::to_string(formatIndex) + "|" + std::to_string(fps) + "|"
        + std::to_string(encoding) + "|" + std::to_string(fromIndex) + "|" + std::to_string(toIndex);
    // Records are read only now: they must still be valid when the document is saved.
    s.Records.clear();
    const size_t size = formatIndex == 17 ? 4 : formatIndex == 27 ? 8 : formatIndex == 33 ? 16 : 0;
    for (const TSub& sub : s.Added)
        s.Records += (sub.Record ? (size ? Hex(sub.Record, size) : std::string("set")) : std::string("null")) + ";";
    s.Header.clear();
    if (!header) {
        s.Header = "null";
    } else if (formatIndex == 4) {
        const auto* h = static_cast<const TXAS_Info*>(header);
        s.Header = Str(h->Language) + "," + Str(h->FontName) + "," + std::to_string(h->FontSize) + ","
            + std::to_string(h->FontColor) + "," + std::to_string(h->X) + "," + std::to_string(h->Y) + ","
            + std::to_string(h->W) + "," + std::to_string(h->H) + "," + std::to_string(h->Alignment);
    } else if (formatIndex == 17) {
        const auto* h = static_cast<const TEBU_Info*>(header);
        s.Header = std::to_string(h->DiskFormatCode) + "," + Str(h->CodePageNumber) + ","
            + std::to_string(h->DisplayStandardCode) + "," + Str(h->CharCodeTableNumber) + "," + Str(h->LanguageCode) + ","
            + Str(h->CountryOrigin) + "," + Str(h->MaxNumberDisplayableChars) + "," + Str(h->MaxNumberDisplayableRows);
    } else if (formatIndex == 9) {
        s.Header = Hex(header, sizeof(T890_Info));
    } else {
        s.Header = "set";
    }
    return fileName && fileName[0] ? 1 : 0;
}

CC_API int32_t CloseSubtitleFile(void)
{
    Call("CloseSubtitleFile");
    return 0; // ignored by the bridge
}

CC_API int32_t AddSubtitle(int32_t initialTime, int32_t finalTime, const char16_t* text, const void* extraInfo)
{
    Call("AddSubtitle(" + std::to_string(initialTime) + "," + std::to_string(finalTime) + "," + Narrow(Text(text)) + ")");
    TSub sub{initialTime, finalTime, Text(text), {}};
    sub.Record = extraInfo;
    State().Added.push_back(sub);
    return static_cast<int32_t>(State().Added.size()) - 1;
}

CC_API int32_t InsertSubtitle(int32_t, int32_t, int32_t, const char16_t*) { return 1; }
CC_API int32_t MoveSubtitle(int32_t, int32_t) { return 1; }
CC_API int32_t DeleteSubtitle(int32_t) { return 1; }
CC_API int32_t ClearSubtitles(void) { return 0; }

CC_API int32_t GetSubtitleText(int32_t time, char16_t* buffer, int32_t* length)
{
    for (const TSub& sub : State().Loaded)
        if (sub.Initial <= time && time < sub.Final) {
            Give(sub.Text, buffer, length);
            return 1;
        }
    *length = 0;
    return 0;
}

CC_API int32_t GetSubtitle(int32_t index, int32_t* initialTime, int32_t* finalTime, char16_t* buffer, int32_t* length)
{
    Call("GetSubtitle(" + std::to_string(index) + "," + std::to_string(*length) + ")");
    if (index < 0 || index >= static_cast<int32_t>(State().Loaded.size()))
        return 0;
    const TSub& sub = State().Loaded[index];
    *initialTime = sub.Initial;
    *finalTime = sub.Final;
    Give(sub.Text, buffer, length);
    return 1;
}

CC_API int32_t GetSubtitleExtraInfoType(void) { return State().ExtraKind; }

CC_API int32_t GetSubtitleExtraInfo(int32_t index, void** extraInfo)
{
    *extraInfo = nullptr;
    if (index < 0 || index >= static_cast<int32_t>(State().Loaded.size()) || State().Loaded[index].Extra.empty())
        return 0;
    *extraInfo = State().Loaded[index].Extra.data();
    return 1;
}

CC_API int32_t SetSubtitle(int32_t, int32_t, int32_t, const char16_t*) { return 1; }
CC_API int32_t GetSubtitleCount(void) { return static_cast<int32_t>(State().Loaded.size()); }

CC_API int32_t GetCurrentFormat(char16_t* buffer, int32_t* formatIndex, int32_t* length)
{
    const TState& s = State();
    *formatIndex = s.CurrentFormat;
    if (s.CurrentFormat < 1 || s.CurrentFormat > static_cast<int32_t>(s.Formats.size())) {
        *length = 0;
        return 0;
    }
    Give(s.Formats[s.CurrentFormat - 1].Description, buffer, length);
    return 1;
}

CC_API int32_t GetCurrentCodePage(void) { return 1252; }
CC_API void SetAbsoluteDelay(int32_t, int32_t, int32_t) {}
CC_API int32_t GetSubtitleWorkWithTags(void) { return State().Tags; }
CC_API void SetSubtitleWorkWithTags(int32_t value) { State().Tags = value & 0xFF; }

CC_API int32_t GetFormatInformation(int32_t formatIndex, char16_t* description, char16_t* extensions,
    int32_t* descriptionLength, int32_t* extensionsLength)
{
    const TState& s = State();
    Call("GetFormatInformation(" + std::to_string(formatIndex) + "," + std::to_string(*descriptionLength) + ","
        + std::to_string(*extensionsLength) + ")");
    if (formatIndex < 1 || formatIndex > static_cast<int32_t>(s.Formats.size()) || !s.Formats[formatIndex - 1].Describable)
        return 0;
    Give(s.Formats[formatIndex - 1].Description, description, descriptionLength);
    Give(s.Formats[formatIndex - 1].Extensions, extensions, extensionsLength);
    return 1;
}

CC_API int32_t IsFrameBased(int32_t formatIndex) { return formatIndex == 2 ? 1 : 0; }

CC_API int32_t GetFormatName(int32_t formatIndex, char16_t* buffer, int32_t* length)
{
    const TState& s = State();
    Call("GetFormatName(" + std::to_string(formatIndex) + "," + std::to_string(*length) + ")");
    if (formatIndex < 1 || formatIndex > static_cast<int32_t>(s.Formats.size())) {
        *length = 0;
        return 0;
    }
    Give(u"Name" + s.Formats[formatIndex - 1].Description, buffer, length);
    return 1;
}

CC_API int32_t GetFormatIndex(const char16_t* name)
{
    const std::u16string n = Text(name);
    for (size_t i = 0; i < State().Formats.size(); ++i)
        if (State().Formats[i].Description == n)
            return static_cast<int32_t>(i) + 1;
    return -1;
}

#endif
