#pragma once
// Secrets of the settings (the collaboration key, the subtitle-database password, the translator's
// application key when it is not the built-in one) live in the desktop keyring, never in the
// settings file. Where no keyring answers they are kept for the session only.
#include <QString>
#include <memory>
#include <optional>

class TSecretStore
{
public:
    virtual ~TSecretStore() = default;
    // nullopt when the store holds nothing under the name or cannot be reached.
    virtual std::optional<QString> Read(const QString& name) = 0;
    // False when the secret could not be stored.
    virtual bool Write(const QString& name, const QString& value) = 0;
};

// The desktop keyring through QtKeychain; each call waits for its job, at most a few seconds.
std::unique_ptr<TSecretStore> NewKeyringStore();

// A store in memory only: what the session keeps where no keyring runs.
std::unique_ptr<TSecretStore> NewSessionStore();

// The store the settings file uses; the keyring unless a test set another one.
TSecretStore& SecretStore();
// Replaces the store (tests); nullptr goes back to the keyring.
void SetSecretStore(std::unique_ptr<TSecretStore> store);

// Names of the secrets in the store.
inline constexpr const char* SecretNetworkKey = "collaboration-key";
inline constexpr const char* SecretOpenSubtitlesPass = "opensubtitles-password";
inline constexpr const char* SecretTranslatorAppId = "translator-application-key";
