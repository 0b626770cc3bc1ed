// captioncore_bench [cues] [folder]: writes a SubRip file of `cues` cues (100,000 by default),
// loads it through the entry points and saves it as ASS and as WebVTT, then converts the same file
// with `ffmpeg -i in.srt out.ass`. Each step runs in its own process so its time and peak memory
// are its own. Run it a few times on a quiet machine.
#include "captioncore.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
    for (long i = 0; i < cues; ++i) {
        const long start = i * 2500, end = start + 2000;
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
    return engine.status == 0 ? 0 : 1;
}
