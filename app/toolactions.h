#pragma once
// The one road every tool dialog of the main window opens by, and the actions that open the output
// tools: output settings, custom text export, batch convert and join, scene changes.
#include "app/languagetable.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class TfrmMain;

namespace ToolDialog {
// Brings an open dialog to the front; false when there is none.
bool BringToFront(QWidget* dialog);
// Gives a made dialog the interface language's texts, shows the page (none when page < 0; choosePage
// when given, else the dialog's tab control), runs prepare, shows the dialog modally and, once it
// closes, hands the focus back to the window and control that had it. Returns the dialog's result.
int Run(QDialog& dialog, std::optional<TLanguageLoader> loader, int page, const std::function<void(int)>& choosePage,
        const std::function<void()>& prepare);
} // namespace ToolDialog

// The open instance of a dialog class that keeps no reference of its own.
template <class T>
T*& OpenInstance()
{
    static T* instance = nullptr;
    return instance;
}

// One instance per dialog class: an open one is only brought to the front (the result is then -1);
// otherwise make() creates the dialog, which is given the language's texts and its page, prepared,
// shown modally and freed, its instance reference cleared whatever happens. Returns the dialog's result.
template <class T, class Make, class Prepare>
int OpenToolDialog(T*& instance, std::optional<TLanguageLoader> loader, int page, Make make, Prepare prepare)
{
    if (ToolDialog::BringToFront(instance))
        return -1;
    std::unique_ptr<T> dialog(make());
    instance = dialog.get();
    struct TClear {
        T*& Ref;
        ~TClear() { Ref = nullptr; }
    } clear{instance};
    std::function<void(int)> choosePage;
    if constexpr (requires(T* d) { d->SetPage(0); })
        choosePage = [d = dialog.get()](int p) { d->SetPage(p); };
    return ToolDialog::Run(*dialog, loader, page, choosePage, [&prepare, d = dialog.get()] { prepare(d); });
}

template <class T, class Make>
int OpenToolDialog(T*& instance, std::optional<TLanguageLoader> loader, int page, Make make)
{
    return OpenToolDialog(instance, loader, page, make, [](T*) {});
}

void ConnectOutputToolActions(TfrmMain* form);
