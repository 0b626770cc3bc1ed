#pragma once
// The system clipboard's plain text as the core's clipboard window.
#include "core/documentui.h"

class TSystemClipboard final : public TClipboardUI {
public:
    QString Text() const override;
    void SetText(const QString& text) override;
};
