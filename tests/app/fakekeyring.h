#pragma once
// A keyring in memory for the tests of the settings' secrets. What it stores lives in a map the test
// owns, so it outlasts a store the program replaces; Broken refuses every write, as where no keyring
// runs.
#include "app/secrets.h"

#include <map>

class TFakeKeyring : public TSecretStore
{
public:
    explicit TFakeKeyring(std::map<QString, QString>& stored, bool broken = false) : Stored(stored), Broken(broken) {}

    std::optional<QString> Read(const QString& name) override
    {
        const auto it = Stored.find(name);
        return it == Stored.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    bool Write(const QString& name, const QString& value) override
    {
        if (Broken)
            return false;
        Stored[name] = value;
        return true;
    }

    std::map<QString, QString>& Stored;
    bool Broken;
};
