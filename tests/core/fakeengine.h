#pragma once
// Access to the stand-in engine's control functions from the tests.
#include "qtprint.h"

#include <QString>
#include <cstdint>
#include <dlfcn.h>
#include <string>

struct TFakeEngine {
    void (*Reset)() = nullptr;
    void (*AddFormat)(const char16_t*, const char16_t*, int32_t) = nullptr;
    void (*AddLoaded)(int32_t, int32_t, const char16_t*, const void*, int32_t) = nullptr;
    void (*SetDocument)(int32_t, int32_t, int32_t) = nullptr;
    const char* (*Log)(const char*) = nullptr;

    static TFakeEngine& Get()
    {
        static TFakeEngine fake;
        if (!fake.Reset) {
            // Kept open for the whole run, so the fake's state survives the bridge unloading it.
            void* handle = dlopen(CW_FAKE_ENGINE, RTLD_NOW | RTLD_LOCAL);
            fake.Reset = reinterpret_cast<decltype(Reset)>(dlsym(handle, "Fake_Reset"));
            fake.AddFormat = reinterpret_cast<decltype(AddFormat)>(dlsym(handle, "Fake_AddFormat"));
            fake.AddLoaded = reinterpret_cast<decltype(AddLoaded)>(dlsym(handle, "Fake_AddLoaded"));
            fake.SetDocument = reinterpret_cast<decltype(SetDocument)>(dlsym(handle, "Fake_SetDocument"));
            fake.Log = reinterpret_cast<decltype(Log)>(dlsym(handle, "Fake_Log"));
        }
        return fake;
    }

    void Format(const char16_t* description, const char16_t* extensions, bool describable = true)
    {
        AddFormat(description, extensions, describable ? 1 : 0);
    }
    std::string LogOf(const char* what) { return Log(what); }
};
