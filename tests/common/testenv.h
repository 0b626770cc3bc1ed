#pragma once
#include <QString>

// Folders of the test run: fixtures in the source tree, the build folder holding the program's data folders.
inline QString TestDataPath(const QString& name) { return QStringLiteral(CW_TEST_DATA "/") + name; }
inline QString BuildPath(const QString& name) { return QStringLiteral(CW_BUILD_DIR "/") + name; }
