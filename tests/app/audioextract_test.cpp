// Audio extraction through the main window with the built-in templates and a stand-in program that
// records its arguments and reads the output name the way the real program's syntax does.
#include <gtest/gtest.h>

#include "app/audioextract.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "app/videoplayer.h"
#include "app/waveformpanel.h"
#include "common/testenv.h"
#include "common/waitfor.h"
#include "controls/waveformdisplay.h"
#include "core/enginebridge.h"
#include "core/settings.h"
#include "fakeplayer.h"
#include "util/folders.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Records its arguments, finds the video and the output where each program's syntax puts them
// (VLC: dst="..." with backslash escapes inside the --sout chain; MPlayer: file=%N%name with N bytes;
// ffmpeg: the last argument), and writes a one-second WAVE there. Exit 2 when a name cannot be read.
const char* const StandIn = R"PY(#!/usr/bin/env python3
import json, os, re, sys, wave
args = sys.argv[1:]
with open(os.path.join(os.path.dirname(sys.argv[0]), 'argv.json'), 'w') as f:
    json.dump(args, f)
if '--sout' in args:
    video = args[0]
    chain = args[args.index('--sout') + 1]
    m = re.search(r'dst="((?:\\.|[^"\\])*)"\}$', chain)
    if not m or not chain.startswith('#transcode{'):
        sys.exit(2)
    out = re.sub(r'\\(.)', r'\1', m.group(1))
elif any(a.startswith('pcm:') for a in args):
    video = args[0]
    option = next(a for a in args if a.startswith('pcm:')).encode()
    m = re.search(rb':file=%(\d+)%', option)
    if not m:
        sys.exit(2)
    start = m.end()
    out = option[start:start + int(m.group(1))].decode()
    if start + int(m.group(1)) != len(option):
        sys.exit(2)
else:
    video = args[args.index('-i') + 1]
    out = args[-1]
if not os.path.isfile(video) or not os.path.isdir(os.path.dirname(out)):
    sys.exit(2)
w = wave.open(out, 'wb')
w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
w.writeframes(b'\0\0' * 8000)
w.close()
)PY";

TEST(AudioExtraction, NamesReachTheProgramWholeWithEveryBuiltInTemplate)
{
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("extract"));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(StandIn);
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    SetMessageHook([](TMessageKind kind, const QString&) {
        return kind == TMessageKind::YesNo ? TMessageAnswer::Yes : TMessageAnswer::No;
    });
    Options.FakeStart = 0;
    auto* form = new TfrmMain({}, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
    ASSERT_TRUE(form->Started());
    form->show();
    auto* player = new TFakePlayer;
    form->Video()->SetPlayer(player);
    Options.AskToExtractWav = true;
    AudioExtract.FileName = program;

    const struct {
        const char* Template;
        const QString& Params;
    } templates[] = {{"ffmpeg", AudioExtractParamsFFmpeg}, {"VLC", AudioExtractParamsVLC}, {"MPlayer", AudioExtractParamsMPlayer}};
    const QString names[] = {QStringLiteral("My Film (2001)"), QStringLiteral("say \"hi\" it's"), QStringLiteral("100%1 %s, %2"),
                             QStringLiteral("a,b}{c}:d=e back\\slash ümlaut")};
    for (const auto& t : templates)
        for (const QString& name : names) {
            SCOPED_TRACE(std::string(t.Template) + ": " + name.toStdString());
            AudioExtract.Params = t.Params;
            // One WAVE name per case: the waveform folder is shared.
            const QString base = QLatin1String(t.Template) + u' ' + name;
            const QString video = dir.filePath(base + QStringLiteral(".mp4"));
            const QString srt = dir.filePath(base + QStringLiteral(".srt"));
            for (const QString& file : {video, srt}) {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                if (file == srt)
                    f.write("1\r\n00:00:00,200 --> 00:00:01,000\r\none\r\n\r\n");
            }
            const QString output = WaveformFileName(video);
            QFile::remove(output);
            QFile::remove(dir.filePath(QStringLiteral("argv.json")));
            WaveformDisplay->Close(); // the previous case's waveform
            ASSERT_TRUE(form->OpenSubtitleFile(srt));
            player->Load(1000);
            ASSERT_TRUE(WaitFor([] { return WaveformDisplay->IsPeakDataLoaded(); }, 20000)) << form->StatusText(0).toStdString();
            ASSERT_TRUE(QFileInfo(output).isFile()) << form->StatusText(0).toStdString();

            QFile log(dir.filePath(QStringLiteral("argv.json")));
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            const QStringList argv = QVariant(QJsonDocument::fromJson(log.readAll()).array().toVariantList()).toStringList();
            // The video is one whole argument; no quote of the template reaches the program.
            EXPECT_TRUE(argv.contains(video));
            for (const QString& argument : argv)
                EXPECT_FALSE(argument.startsWith(u'"') || argument.endsWith(u'"')) << argument.toStdString();
            form->Action(QStringLiteral("actClose"))->trigger();
        }
    delete form;
    SetMessageHook({});
}

} // namespace
