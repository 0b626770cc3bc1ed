#include "app/secrets.h"

#include "util/log.h"

#include <QEventLoop>
#include <QTimer>
#include <map>
#include <qt6keychain/keychain.h>

namespace {

const QString KeyringService = QStringLiteral("Cuewright");
constexpr int KeyringTimeoutMs = 5000;

// Runs a keychain job to its end; false when it failed or did not answer in time.
bool RunJob(QKeychain::Job& job)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(KeyringTimeoutMs, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.start();
    if (!finished)
        loop.exec();
    return finished && job.error() == QKeychain::NoError;
}

// The keyring, with the session copy as the answer whenever the keyring does not take or give a value.
class TKeyringStore : public TSecretStore
{
public:
    explicit TKeyringStore(bool keyring) : FKeyringUsable(keyring) {}

    std::optional<QString> Read(const QString& name) override
    {
        if (FKeyringUsable) {
            QKeychain::ReadPasswordJob job(KeyringService);
            job.setKey(name);
            if (RunJob(job))
                return job.textData();
            if (job.error() != QKeychain::EntryNotFound)
                Unusable(job.errorString());
        }
        auto it = FSession.find(name);
        if (it == FSession.end())
            return std::nullopt;
        return it->second;
    }

    bool Write(const QString& name, const QString& value) override
    {
        FSession[name] = value;
        if (!FKeyringUsable)
            return false;
        if (value.isEmpty()) {
            QKeychain::DeletePasswordJob job(KeyringService);
            job.setKey(name);
            return RunJob(job) || job.error() == QKeychain::EntryNotFound;
        }
        QKeychain::WritePasswordJob job(KeyringService);
        job.setKey(name);
        job.setTextData(value);
        if (RunJob(job))
            return true;
        Unusable(job.errorString());
        return false;
    }

private:
    void Unusable(const QString& why)
    {
        // One failure is enough: asking again would only make every later call wait as long.
        FKeyringUsable = false;
        Debug(QStringLiteral("Keyring not available (%1): secrets are kept for this session only").arg(why));
    }

    bool FKeyringUsable;
    std::map<QString, QString> FSession;
};

std::unique_ptr<TSecretStore>& Current()
{
    static std::unique_ptr<TSecretStore> store;
    return store;
}

}  // namespace

std::unique_ptr<TSecretStore> NewKeyringStore()
{
    return std::make_unique<TKeyringStore>(true);
}

std::unique_ptr<TSecretStore> NewSessionStore()
{
    return std::make_unique<TKeyringStore>(false);
}

TSecretStore& SecretStore()
{
    if (!Current())
        Current() = NewKeyringStore();
    return *Current();
}

void SetSecretStore(std::unique_ptr<TSecretStore> store)
{
    Current() = std::move(store);
}
