#pragma once
// An X server of a benchmark's own (Xvfb, on a display number it picks itself) and a user's input
// sent to it through the XTEST extension, so a benchmark drives a program's window as a person does.
// The X libraries are loaded at run time: without them Start says why and nothing else works.
// No Qt and no X header here: X's macros clash with Qt's names.
#include <sys/types.h>

#include <initializer_list>
#include <string>
#include <vector>

class TXDisplay {
public:
    TXDisplay() = default;
    TXDisplay(const TXDisplay&) = delete;
    TXDisplay& operator=(const TXDisplay&) = delete;
    // Closes the connection and ends the server.
    ~TXDisplay();

    // Starts Xvfb with one screen of the size given; false with the reason in `why`.
    bool Start(int width, int height, std::string& why);
    // ":N", for DISPLAY.
    const std::string& Name() const { return FName; }

    struct TWindow {
        unsigned long Id = 0;
        std::string Name;
        int X = 0, Y = 0, Width = 0, Height = 0;
    };
    // The shown top-level windows, on screen coordinates.
    std::vector<TWindow> Windows();
    void Focus(unsigned long window);
    // Presses the keys (X key names: "Control_L", "s", "End") in order and lets them go in reverse.
    void Key(std::initializer_list<const char*> keys);
    void Click(int x, int y);
    // Waits until the server has handled every request sent.
    void Sync();

private:
    pid_t FServer = -1;
    std::string FName;
    void* FX11 = nullptr;
    void* FXTest = nullptr;
    void* FDisplay = nullptr;
};
