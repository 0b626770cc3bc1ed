#include "xdriver.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

// Types and signatures only: every function is looked up at run time.
#include <X11/Xlib.h>

namespace {

template <typename F>
F Symbol(void* library, const char* name)
{
    return library ? reinterpret_cast<F>(::dlsym(library, name)) : nullptr;
}

using TFakeKey = int (*)(Display*, unsigned int, Bool, unsigned long);
using TFakeButton = int (*)(Display*, unsigned int, Bool, unsigned long);
using TFakeMotion = int (*)(Display*, int, int, int, unsigned long);

}  // namespace

TXDisplay::~TXDisplay()
{
    if (FDisplay)
        if (auto close = Symbol<decltype(&XCloseDisplay)>(FX11, "XCloseDisplay"))
            close(static_cast<Display*>(FDisplay));
    if (FServer > 0) {
        ::kill(FServer, SIGTERM);
        ::waitpid(FServer, nullptr, 0);
    }
    if (FXTest)
        ::dlclose(FXTest);
    if (FX11)
        ::dlclose(FX11);
}

bool TXDisplay::Start(int width, int height, std::string& why)
{
    FX11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    FXTest = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!FX11 || !FXTest) {
        why = "libX11 or libXtst is not installed (xdotool brings both)";
        return false;
    }
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        why = "no pipe for Xvfb";
        return false;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    FServer = ::fork();
    if (FServer == 0) {
        // Xvfb writes the display number it took to the descriptor it is given.
        ::fcntl(pipe[1], F_SETFD, 0);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        const std::string fd = std::to_string(pipe[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe[1]);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (FServer > 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd p{pipe[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0)
            continue;
        char c = 0;
        if (::read(pipe[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    ::close(pipe[0]);
    if (FServer < 0 || number.empty()) {
        why = "Xvfb did not start (package xvfb)";
        return false;
    }
    FName = ":" + number;
    auto open = Symbol<decltype(&XOpenDisplay)>(FX11, "XOpenDisplay");
    FDisplay = open ? open(FName.c_str()) : nullptr;
    if (!FDisplay || !Symbol<TFakeKey>(FXTest, "XTestFakeKeyEvent")) {
        why = "cannot reach the X server " + FName + " or its XTEST extension";
        return false;
    }
    return true;
}

std::vector<TXDisplay::TWindow> TXDisplay::Windows()
{
    std::vector<TWindow> shown;
    auto* display = static_cast<Display*>(FDisplay);
    auto rootOf = Symbol<decltype(&XDefaultRootWindow)>(FX11, "XDefaultRootWindow");
    auto tree = Symbol<decltype(&XQueryTree)>(FX11, "XQueryTree");
    auto attributes = Symbol<decltype(&XGetWindowAttributes)>(FX11, "XGetWindowAttributes");
    auto fetchName = Symbol<decltype(&XFetchName)>(FX11, "XFetchName");
    auto release = Symbol<decltype(&XFree)>(FX11, "XFree");
    if (!display || !rootOf || !tree || !attributes || !fetchName || !release)
        return shown;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!tree(display, rootOf(display), &root, &parent, &children, &count))
        return shown;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (!attributes(display, children[i], &a) || a.map_state != IsViewable)
            continue;
        TWindow w;
        w.Id = children[i];
        char* name = nullptr;
        if (fetchName(display, children[i], &name) && name) {
            w.Name = name;
            release(name);
        }
        w.X = a.x;
        w.Y = a.y;
        w.Width = a.width;
        w.Height = a.height;
        shown.push_back(w);
    }
    if (children)
        release(children);
    return shown;
}

void TXDisplay::Focus(unsigned long window)
{
    auto* display = static_cast<Display*>(FDisplay);
    auto focus = Symbol<decltype(&XSetInputFocus)>(FX11, "XSetInputFocus");
    if (display && focus)
        focus(display, window, RevertToParent, CurrentTime);
    Sync();
}

void TXDisplay::Key(std::initializer_list<const char*> keys)
{
    auto* display = static_cast<Display*>(FDisplay);
    auto keysym = Symbol<decltype(&XStringToKeysym)>(FX11, "XStringToKeysym");
    auto keycode = Symbol<decltype(&XKeysymToKeycode)>(FX11, "XKeysymToKeycode");
    auto flush = Symbol<decltype(&XFlush)>(FX11, "XFlush");
    auto fake = Symbol<TFakeKey>(FXTest, "XTestFakeKeyEvent");
    if (!display || !keysym || !keycode || !flush || !fake)
        return;
    std::vector<unsigned int> codes;
    for (const char* key : keys)
        codes.push_back(keycode(display, keysym(key)));
    for (unsigned int code : codes)
        fake(display, code, True, CurrentTime);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        fake(display, *it, False, CurrentTime);
    flush(display);
}

void TXDisplay::Click(int x, int y)
{
    auto* display = static_cast<Display*>(FDisplay);
    auto motion = Symbol<TFakeMotion>(FXTest, "XTestFakeMotionEvent");
    auto button = Symbol<TFakeButton>(FXTest, "XTestFakeButtonEvent");
    auto flush = Symbol<decltype(&XFlush)>(FX11, "XFlush");
    if (!display || !motion || !button || !flush)
        return;
    motion(display, -1, x, y, CurrentTime);
    button(display, 1, True, CurrentTime);
    button(display, 1, False, CurrentTime);
    flush(display);
}

void TXDisplay::Sync()
{
    auto* display = static_cast<Display*>(FDisplay);
    if (auto sync = Symbol<decltype(&XSync)>(FX11, "XSync"); display && sync)
        sync(display, False);
}
