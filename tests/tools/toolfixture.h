#pragma once
// The engine, the document and the answered message boxes the tool dialogs need in a test.
#include "common/testenv.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "tools/toolmessages.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

inline QByteArray ReadAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteAll(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A SubRip file of count cues, cue i at i seconds for half a second.
inline QByteArray SubRipText(int count, const QString& prefix = QStringLiteral("Line"))
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QStringLiteral("%1\n00:00:%2,000 --> 00:00:%2,500\n%3 %1\n\n").arg(i + 1).arg(i, 2, 10, QLatin1Char('0')).arg(prefix).toUtf8();
    return out;
}

class ToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeDocument(BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
        ASSERT_TRUE(Engine->Initialized());
        Engine->SetWorkWithTags(true);
        SetToolMessageHook([this](TToolMessageKind kind, const QString& text) {
            Messages << text;
            return kind == TToolMessageKind::YesNo ? Answer : true;
        });
    }
    void TearDown() override
    {
        SetToolMessageHook({});
        FinalizeDocument();
    }

    QStringList Messages;
    bool Answer = true; // the answer to every Yes/No question
};
