#include <gtest/gtest.h>

#include "common/testenv.h"
#include "core/enginebridge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString RunProgram(const QString& program, const QStringList& arguments, int* exitCode)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

}  // namespace

// `cmake --install` into a fresh prefix gives a program that runs from there and finds its engine and
// its read-only data, with a desktop entry the desktop accepts.
TEST(Install, RunsFromATemporaryPrefix)
{
    QTemporaryDir prefix;
    int rc = 0;
    const QString output = RunProgram(QStringLiteral(CW_CMAKE_COMMAND), {"--install", QStringLiteral(CW_BUILD_DIR), "--prefix", prefix.path()}, &rc);
    ASSERT_EQ(rc, 0) << output.toStdString();
    const QString program = prefix.filePath("bin/cuewright");
    for (const QString& file : {program, prefix.filePath("lib/cuewright/CaptionCore/" + EngineLibraryFileName()),
                                prefix.filePath("lib/cuewright/CaptionCore/libcuewright-media.so"),
                                prefix.filePath("lib/cuewright/CaptionCore/libcuewright-net.so"),
                                prefix.filePath("share/cuewright/Languages/en-US.xml"), prefix.filePath("share/cuewright/CustomFormats"),
                                prefix.filePath("share/applications/cuewright.desktop"),
                                prefix.filePath("share/icons/hicolor/scalable/apps/cuewright.svg")})
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(prefix.filePath("bin/Languages")));
    // The toolbar's own icons, for desktops whose theme lacks them: every one shipped is installed.
    const QStringList icons = QDir(BuildPath(QStringLiteral("Icons"))).entryList(QDir::Files);
    ASSERT_FALSE(icons.isEmpty());
    EXPECT_EQ(QDir(prefix.filePath("share/cuewright/Icons")).entryList(QDir::Files), icons);

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate (desktop-file-utils) is not installed";
    const QString validation = RunProgram(validator, {prefix.filePath("share/applications/cuewright.desktop")}, &rc);
    EXPECT_EQ(rc, 0) << validation.toStdString();
    EXPECT_EQ(validation.trimmed(), QString()) << validation.toStdString();

    // Started from the prefix with a file: the engine opens it, and the language file of the default
    // language is found in the installed data folder (the log says when it is not).
    QTemporaryDir home;
    for (const char* folder : {"data", "config", "runtime", "share"})
        QDir(home.path()).mkpath(QLatin1String(folder));
    QFile::setPermissions(home.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString srt = home.filePath("four.srt");
    ASSERT_TRUE(QFile::copy(TestDataPath("app/four.srt"), srt));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    env.insert("XDG_DATA_DIRS", home.filePath("share"));   // no system-wide copy can stand in
    QProcess cuewright;
    cuewright.setProcessEnvironment(env);
    cuewright.setWorkingDirectory(home.path());
    cuewright.start(program, {srt});
    ASSERT_TRUE(cuewright.waitForStarted(10000));
    const QString log = home.filePath("data/cuewright/CUDR.log");
    auto logText = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // A sanitizer build on a loaded machine takes tens of seconds to start; the wait ends with the line.
    const bool opened = QTest::qWaitFor([&] { return logText().contains("Open subitle: " + srt) || cuewright.state() == QProcess::NotRunning; }, 120000);
    // What only a service needs waits for its first use: no Qt Network, no Kerberos, at start.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(cuewright.processId()));
    const QByteArray mapped = maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
    cuewright.kill();
    cuewright.waitForFinished();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(mapped.contains("libQt6Widgets"));
    EXPECT_FALSE(mapped.contains("libQt6Network"));
    EXPECT_FALSE(mapped.contains("libgssapi_krb5"));
    const QString text = logText();
    EXPECT_TRUE(text.contains("Open subitle: " + srt)) << text.toStdString();
    EXPECT_FALSE(text.contains("Fail to Initialize CaptionCore")) << text.toStdString();
    EXPECT_TRUE(text.contains("Read language for Main")) << text.toStdString();
    EXPECT_FALSE(text.contains("not found: English texts kept")) << text.toStdString();
}
