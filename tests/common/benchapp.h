#pragma once
// The set-up of a benchmark that runs the program's window: offscreen unless a platform is named,
// per-user folders of its own, every message printed and answered No.
#include "app/messages.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

// Before the application object is made: the platform, and the per-user data folder (with
// ownSettings the settings folder too) in home.
inline void PrepareBenchEnvironment(const QTemporaryDir& home, bool ownSettings = false)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    if (ownSettings)
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
}

// After it: the program's name, which names its folders, and the messages printed.
inline void PrepareBenchApplication()
{
    QCoreApplication::setApplicationName("cuewright");
    SetMessageHook([](TMessageKind, const QString& text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return TMessageAnswer::No;
    });
}
