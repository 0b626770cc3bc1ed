#pragma once
// The time box moved to controls/ so the tool dialogs can use it; this name stays for code that
// still includes it from here.
#include "controls/timebox.h"
