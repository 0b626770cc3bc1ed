#pragma once
// Points Enchant at a private folder holding the tiny dictionary "xx_TEST" (hello, world, subtitle,
// colour, the, cat), before any spell checker starts; the user's word list lands there too.
#include "common/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class TTestDictionary
{
public:
    TTestDictionary()
    {
        Ok = FDir.isValid() && QDir().mkpath(FDir.filePath(QStringLiteral("hunspell")));
        for (const char* name : {"xx_TEST.aff", "xx_TEST.dic"})
            Ok = Ok && QFile::copy(TestDataPath(QStringLiteral("services/hunspell/") + QLatin1String(name)),
                                   FDir.filePath(QStringLiteral("hunspell/") + QLatin1String(name)));
        qputenv("ENCHANT_CONFIG_DIR", FDir.path().toUtf8());
    }
    ~TTestDictionary() { qunsetenv("ENCHANT_CONFIG_DIR"); }
    TTestDictionary(const TTestDictionary&) = delete;
    TTestDictionary& operator=(const TTestDictionary&) = delete;
    bool Ok = false;

private:
    QTemporaryDir FDir;
};
