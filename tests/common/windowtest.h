#pragma once
// A test fixture of the main window with the real engine, shown at 1000x700: every message is recorded
// in Messages, a Yes/No/Cancel question gets Answer and any other message Ok. Base is the GoogleTest
// fixture class (::testing::Test or a TestWithParam).
#include "app/mainform.h"
#include "app/messages.h"
#include "app/subtitlegrid.h"
#include "common/testenv.h"
#include "core/enginebridge.h"

#include <QStringList>

#include <gtest/gtest.h>

template <typename Base>
class TWindowTest : public Base {
protected:
    void SetUp() override
    {
        SetMessageHook([this](TMessageKind kind, const QString& text) {
            Messages << text;
            return kind == TMessageKind::YesNoCancel ? Answer : TMessageAnswer::Ok;
        });
        Form = new TfrmMain({}, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
        ASSERT_TRUE(Form->Started());
        Form->resize(1000, 700);
        Form->show();
    }
    void TearDown() override
    {
        Form->close();
        delete Form;
        SetMessageHook({});
    }
    // Selects a row in the grid as a click on it does.
    void Select(int row)
    {
        Form->Grid()->setFocus();
        Form->Grid()->SelectRow(row);
        Form->grdSubtitlesSelChanged();
        Form->grdSubtitlesClick();
    }

    TfrmMain* Form = nullptr;
    QStringList Messages;
    TMessageAnswer Answer = TMessageAnswer::No;
};
