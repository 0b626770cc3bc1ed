#pragma once
// Helpers of the engine tests: the entry points called as the program's bridge calls them.
#include "captioncore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <utility>
#include <vector>

struct TCue {
    int32_t initial = 0;
    int32_t final = 0;
    std::u16string text;
    bool operator==(const TCue&) const = default;
};

inline std::u16string U16(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())); }

inline std::u16string EngineText(int32_t (*call)(char16_t*, int32_t*))
{
    int32_t length = 0;
    char16_t empty = 0;
    call(&empty, &length);
    std::u16string s(size_t(length), u'\0');
    if (length > 0)
        call(s.data(), &length);
    return s;
}

inline std::vector<TCue> EngineCues()
{
    std::vector<TCue> cues;
    const int32_t n = GetSubtitleCount();
    for (int32_t i = 0; i < n; ++i) {
        TCue c;
        int32_t length = 0;
        char16_t empty = 0;
        if (!GetSubtitle(i, &c.initial, &c.final, &empty, &length))
            break;
        c.text.assign(size_t(length), u'\0');
        GetSubtitle(i, &c.initial, &c.final, c.text.data(), &length);
        cues.push_back(c);
    }
    return cues;
}

// One cue of the engine document: its text, and its start and end times.
inline std::u16string CueText(int32_t index)
{
    int32_t initial = 0, final = 0, length = 0;
    char16_t empty = 0;
    GetSubtitle(index, &initial, &final, &empty, &length);
    std::u16string s(size_t(length), u'\0');
    GetSubtitle(index, &initial, &final, s.data(), &length);
    return s;
}

inline std::pair<int32_t, int32_t> CueTimes(int32_t index)
{
    int32_t initial = 0, final = 0, length = 0;
    char16_t empty = 0;
    GetSubtitle(index, &initial, &final, &empty, &length);
    return {initial, final};
}

inline int32_t CurrentFormatIndex()
{
    int32_t index = -1;
    int32_t length = 0;
    char16_t empty = 0;
    GetCurrentFormat(&empty, &index, &length);
    return index;
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool LoadFile(const QString& path, int32_t format = 0, int32_t encoding = -1, float fps = 25)
{
    return LoadSubtitleFile(U16(path).c_str(), fps, format, encoding, 0) != 0;
}

inline bool SaveFile(const QString& path, int32_t format, int32_t encoding = -1, float fps = 25, const void* header = nullptr)
{
    return SaveSubtitleFile(U16(path).c_str(), format, fps, encoding, -1, -1, header) != 0;
}

inline void FillDocument(const std::vector<TCue>& cues)
{
    CreateNewSubtitle();
    for (const TCue& c : cues)
        AddSubtitle(c.initial, c.final, c.text.c_str(), nullptr);
}
