// captioncore_bench [cues] [folder] [--formats]: writes a SubRip file of `cues` cues (100,000 by
// default), loads it through the entry points and saves it as ASS and as WebVTT, then converts the
// same file with `ffmpeg -i in.srt out.ass` and with a minimal one-pass SubRip to ASS converter
// written here as the floor. With --formats it then saves the document in every format and loads
// each file back, a table of times and peak memory against the SubRip path. Each step runs in its
// own process so its time and peak memory are its own. Run it a few times on a quiet machine.
#include "captioncore.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::u16string ToU16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

int Generate(const std::string& path, long cues)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 1;
    const char* lines[] = {"<i>Where are you going tonight?</i>", "Home, and then to the station.",
        "I told you, <b>never</b> again!", "Ça va très bien, merci."};
    // Cues 2.5 s apart, closer for a million so the last one still ends within the 596 hours an
    // engine time (32-bit milliseconds) holds.
    const long step = cues > 800000 ? 2000 : 2500, length = step * 4 / 5;
    for (long i = 0; i < cues; ++i) {
        const long start = i * step, end = start + length;
        std::fprintf(f, "%ld\r\n%02ld:%02ld:%02ld,%03ld --> %02ld:%02ld:%02ld,%03ld\r\n%s\r\n%s\r\n\r\n", i + 1,
            start / 3600000, start / 60000 % 60, start / 1000 % 60, start % 1000, end / 3600000, end / 60000 % 60,
            end / 1000 % 60, end % 1000, lines[i % 4], lines[(i + 1) % 4]);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}

int Convert(const std::string& in, const std::string& folder)
{
    SetSubtitleWorkWithTags(1);
    if (!LoadSubtitleFile(ToU16(in).c_str(), 25, 0, -1, 0))
        return 2;
    const int32_t ass = GetFormatIndex(u"Advanced SubStation Alpha");
    const int32_t vtt = GetFormatIndex(u"WebVTT");
    if (!SaveSubtitleFile(ToU16(folder + "/engine.ass").c_str(), ass, 25, -1, -1, -1, nullptr) ||
        !SaveSubtitleFile(ToU16(folder + "/engine.vtt").c_str(), vtt, 25, -1, -1, -1, nullptr))
        return 3;
    std::printf("  %d cues read\n", GetSubtitleCount());
    CloseSubtitleFile();
    return 0;
}

// The floor for SubRip to ASS: one pass over the bytes, times and text copied with no document,
// no tags and no encodings, as a converter for exactly this input would do it.
int Minimal(const std::string& in, const std::string& out)
{
    FILE* f = std::fopen(in.c_str(), "rb");
    if (!f)
        return 1;
    std::string data;
    char buf[1 << 16];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        data.append(buf, n);
    std::fclose(f);
    std::string ass = "[Script Info]\r\nScriptType: v4.00+\r\n\r\n[Events]\r\n"
                      "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n";
    ass.reserve(data.size() + data.size() / 4);
    const auto time = [&](size_t p) {
        const auto d = [&](size_t k) { return data[p + k] - '0'; };
        char t[16];
        const int h = d(0) * 10 + d(1);
        std::snprintf(t, sizeof t, "%d:%c%c:%c%c.%c%c", h, data[p + 3], data[p + 4], data[p + 6], data[p + 7],
            data[p + 9], data[p + 10]);
        ass += t;
    };
    size_t pos = 0;
    while (true) {
        const size_t arrow = data.find(" --> ", pos);
        if (arrow == std::string::npos || arrow < 12)
            break;
        ass += "Dialogue: 0,";
        time(arrow - 12);
        ass += ',';
        time(arrow + 5);
        ass += ",Default,,0,0,0,,";
        size_t line = data.find('\n', arrow) + 1;
        bool first = true;
        while (line < data.size() && data[line] != '\r' && data[line] != '\n') {
            size_t eol = data.find('\n', line);
            if (eol == std::string::npos)
                eol = data.size();
            size_t end = eol > line && data[eol - 1] == '\r' ? eol - 1 : eol;
            if (!first)
                ass += "\\N";
            ass.append(data, line, end - line);
            first = false;
            line = eol + 1;
        }
        ass += "\r\n";
        pos = line;
    }
    FILE* o = std::fopen(out.c_str(), "wb");
    if (!o)
        return 1;
    const bool ok = std::fwrite(ass.data(), 1, ass.size(), o) == ass.size();
    return std::fclose(o) == 0 && ok ? 0 : 1;
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void WriteSeconds(const std::string& path, double seconds)
{
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fprintf(f, "%.6f\n", seconds);
        std::fclose(f);
    }
}

// --save in.srt format out timefile: the save alone is timed.
int SaveStep(const std::string& in, int32_t format, const std::string& out, const std::string& timeFile)
{
    SetSubtitleWorkWithTags(1);
    if (!LoadSubtitleFile(ToU16(in).c_str(), 25, 0, -1, 0))
        return 2;
    const double t0 = Now();
    if (!SaveSubtitleFile(ToU16(out).c_str(), format, 25, -1, -1, -1, nullptr))
        return 3;
    WriteSeconds(timeFile, Now() - t0);
    return 0;
}

// --load file format timefile
int LoadStep(const std::string& in, int32_t format, const std::string& timeFile)
{
    SetSubtitleWorkWithTags(1);
    const double t0 = Now();
    if (!LoadSubtitleFile(ToU16(in).c_str(), 25, format, -1, 0))
        return 2;
    const double seconds = Now() - t0;
    CloseSubtitleFile();
    WriteSeconds(timeFile, seconds);
    return 0;
}

double ReadSeconds(const std::string& path)
{
    double v = -1;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        if (std::fscanf(f, "%lf", &v) != 1)
            v = -1;
        std::fclose(f);
    }
    return v;
}

struct TRun {
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKiB = 0;
    int status = -1;
};

TRun Run(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    TRun r;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return r;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) < 0)
        return r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.peakKiB = usage.ru_maxrss;
    r.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--generate") == 0)
        return Generate(argv[2], std::atol(argv[3]));
    if (argc >= 4 && std::strcmp(argv[1], "--convert") == 0)
        return Convert(argv[2], argv[3]);
    if (argc >= 4 && std::strcmp(argv[1], "--minimal") == 0)
        return Minimal(argv[2], argv[3]);
    if (argc >= 6 && std::strcmp(argv[1], "--save") == 0)
        return SaveStep(argv[2], std::atoi(argv[3]), argv[4], argv[5]);
    if (argc >= 5 && std::strcmp(argv[1], "--load") == 0)
        return LoadStep(argv[2], std::atoi(argv[3]), argv[4]);

    const long cues = argc > 1 ? std::atol(argv[1]) : 100000;
    std::string folder = argc > 2 ? argv[2] : "";
    if (folder.empty()) {
        char temp[] = "/tmp/ccbenchXXXXXX";
        if (!mkdtemp(temp))
            return 1;
        folder = temp;
    }
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 1;
    self[n] = '\0';
    const std::string srt = folder + "/in.srt";
    if (Run({self, "--generate", srt, std::to_string(cues)}).status != 0) {
        std::fprintf(stderr, "cannot write %s\n", srt.c_str());
        return 1;
    }
    std::printf("%ld cues in %s\n", cues, srt.c_str());
    const TRun engine = Run({self, "--convert", srt, folder});
    std::printf("engine: load + save ASS + save WebVTT  %.3f s (cpu %.3f s), peak %ld KiB (exit %d)\n",
        engine.seconds, engine.cpuSeconds, engine.peakKiB, engine.status);
    const TRun ffmpeg = Run({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", srt, folder + "/ffmpeg.ass"});
    std::printf("ffmpeg -i in.srt out.ass              %.3f s (cpu %.3f s), peak %ld KiB (exit %d)\n",
        ffmpeg.seconds, ffmpeg.cpuSeconds, ffmpeg.peakKiB, ffmpeg.status);
    // Both times: on a busy machine the wall clock also counts waiting for the processor and the
    // disk (the engine syncs each saved file before renaming it).
    if (engine.status == 0 && ffmpeg.status == 0 && engine.seconds > 0 && engine.cpuSeconds > 0)
        std::printf("ratio: engine is %.1f times faster (wall), %.1f times (cpu), uses %.2f of ffmpeg's peak memory\n",
            ffmpeg.seconds / engine.seconds, ffmpeg.cpuSeconds / engine.cpuSeconds,
            double(engine.peakKiB) / double(ffmpeg.peakKiB));
    const TRun minimal = Run({self, "--minimal", srt, folder + "/minimal.ass"});
    std::printf("minimal one-pass SubRip to ASS         %.3f s (cpu %.3f s), peak %ld KiB (exit %d)\n",
        minimal.seconds, minimal.cpuSeconds, minimal.peakKiB, minimal.status);
    const bool formats = argc > 3 && std::strcmp(argv[3], "--formats") == 0;
    if (!formats || engine.status != 0)
        return engine.status == 0 ? 0 : 1;

    // Every format: the save of the loaded SubRip document and the load of that file, in their own
    // processes; the ratios are to the SubRip path's own save and load.
    struct TRow {
        std::string name;
        double save = -1, load = -1;
        long savePeak = 0, loadPeak = 0;
        long long bytes = 0;
    };
    std::vector<TRow> rows;
    const int32_t count = GetSupportedFormatsCount();
    int32_t subrip = 0;
    for (int32_t f = 1; f <= count; ++f) {
        int32_t length = 0;
        char16_t empty = 0;
        GetFormatName(f, &empty, &length);
        std::u16string name(size_t(length), u'\0');
        GetFormatName(f, name.data(), &length);
        TRow row;
        for (char16_t c : name)
            row.name.push_back(c < 128 ? char(c) : '?');
        if (name == u"SubRip")
            subrip = f;
        const std::string file = folder + "/format" + std::to_string(f);
        const std::string timeFile = folder + "/seconds";
        const TRun save = Run({self, "--save", srt, std::to_string(f), file, timeFile});
        if (save.status == 0) {
            row.save = ReadSeconds(timeFile);
            row.savePeak = save.peakKiB;
            if (FILE* fp = std::fopen(file.c_str(), "rb")) {
                std::fseek(fp, 0, SEEK_END);
                row.bytes = std::ftell(fp);
                std::fclose(fp);
            }
            const TRun load = Run({self, "--load", file, std::to_string(f), timeFile});
            if (load.status == 0) {
                row.load = ReadSeconds(timeFile);
                row.loadPeak = load.peakKiB;
            }
        }
        std::remove(file.c_str());
        rows.push_back(row);
    }
    const TRow base = subrip ? rows[size_t(subrip - 1)] : TRow{};
    std::printf("\n| format | save s | x SubRip | load s | x SubRip | file MiB | load peak MiB |\n|---|---|---|---|---|---|---|\n");
    for (const TRow& r : rows)
        std::printf("| %s | %.3f | %.1f | %.3f | %.1f | %.1f | %.0f |\n", r.name.c_str(), r.save,
            base.save > 0 ? r.save / base.save : 0, r.load, base.load > 0 ? r.load / base.load : 0,
            double(r.bytes) / 1048576.0, double(r.loadPeak) / 1024.0);
    return 0;
}
