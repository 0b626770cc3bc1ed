#pragma once
// The main window over the real engine for the fidelity tests: a file opened, edited and saved as the
// user does it.
#include "app/mainform.h"
#include "app/timebox.h"
#include "common/testenv.h"
#include "common/windowtest.h"
#include "core/document.h"
#include "core/rowloops.h"

#include "ui_frmmain.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

inline QString Fixture(const QString& name) { return TestDataPath(QStringLiteral("engine/fidelity/") + name); }

// Typing characters QTest has no key for.
inline void Type(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
    }
}

class FidelityRoad : public TWindowTest<::testing::TestWithParam<const char*>> {
protected:
    // Types at the end of row 0's text, moves row 1 on by 200 ms, deletes row 2 and inserts a row
    // in its place.
    void EditAsTheUser()
    {
        QPlainTextEdit* memo = Form->Form()->memSubtitle;
        Select(0);
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, QStringLiteral("X"));
        Select(1);
        auto* show = Form->findChild<TTimeBox*>(QStringLiteral("tmdShow"));
        ASSERT_NE(show, nullptr);
        show->SetValue(show->Value() + 200);
        // The row operations the edit actions run.
        DeleteSubtitle(2);
        InsertSubtitle(2, 8400, 8800, QStringLiteral("Inserted cue"), QString(), true);
    }

    // The keys typed into the text memo with its caret at `at` (-1: the text's end); the memo.
    QPlainTextEdit* TypeInMemo(int at, const QString& keys)
    {
        QPlainTextEdit* memo = Form->Form()->memSubtitle;
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        if (at >= 0) {
            QTextCursor cursor = memo->textCursor();
            cursor.setPosition(at);
            memo->setTextCursor(cursor);
        }
        QTest::keyClicks(memo, keys);
        return memo;
    }

    // A writable copy of a fixture, opened through the window; empty when it could not be.
    QString OpenCopy(const QString& fixture, const QString& name)
    {
        const QString path = Dir.filePath(name);
        if (!QFile::copy(fixture, path))
            return {};
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return Form->OpenSubtitleFile(path) ? path : QString();
    }

    QTemporaryDir Dir;
};

// A fixture of engine/keep, or of another folder of engine when named with it.
inline QString KeepFixture(const char* name)
{
    const QString file = QLatin1String(name);
    return TestDataPath(QStringLiteral("engine/") + (file.contains(u'/') ? file : QStringLiteral("keep/") + file));
}
