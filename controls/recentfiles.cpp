#include "controls/recentfiles.h"

#include "util/log.h"
#include "util/textfile.h"

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QSaveFile>

namespace {

const QString MRUKey = QStringLiteral("MRU");
// Longer than any path a file system takes: not a file name.
constexpr qsizetype MaxPathLength = 4096;

#if defined(Q_OS_LINUX)
constexpr Qt::CaseSensitivity FileNameCase = Qt::CaseSensitive;
#else
constexpr Qt::CaseSensitivity FileNameCase = Qt::CaseInsensitive;
#endif

}  // namespace

TQVMRU::TQVMRU(QMenu* parent, QObject* owner)
    : QObject(owner)
    , FParent(parent)
{
}

bool TQVMRU::SameFile(const QString& a, const QString& b)
{
    return a.compare(b, FileNameCase) == 0;
}

void TQVMRU::Add(const QString& fileName)
{
    qsizetype found = -1;
    for (qsizetype i = 0; i < FStrings.size(); ++i)
        if (SameFile(FStrings[i], fileName)) {
            found = i;
            break;
        }
    if (found < 0)
        FStrings.prepend(fileName);
    else
        FStrings.move(found, 0);
    while (FStrings.size() > FMax)
        FStrings.removeAt(FMax);
    RebuildMenu();
}

void TQVMRU::Clear()
{
    FStrings.clear();
    RebuildMenu();
}

bool TQVMRU::SaveToJSON(const QString& fileName) const
{
    if (FStrings.isEmpty())
        return true;
    QJsonObject root;
    root.insert(MRUKey, QJsonArray::fromStringList(FStrings));
    // The JSON writer escapes quotes, backslashes and control characters, so any name reads back.
    const QByteArray text = QByteArray("\xEF\xBB\xBF") + QJsonDocument(root).toJson(QJsonDocument::Compact) + '\n';
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void TQVMRU::LoadFromJSON(const QString& fileName)
{
    // A list of names, read even when damaged or padded: a file far larger is not one, and a pipe is
    // never read.
    constexpr qint64 MaxMRUFileBytes = 16 * 1024 * 1024;
    QString why;
    const std::optional<QByteArray> data = ReadSmallFile(fileName, MaxMRUFileBytes, &why);
    if (!data && why.isEmpty())
        return;
    FStrings.clear();
    if (!data)
        Debug(QStringLiteral("Recent files %1 not read: %2").arg(fileName, why));
    if (data) {
        const QJsonDocument doc = QJsonDocument::fromJson(*data);
        for (const QJsonValue& v : doc.object().value(MRUKey).toArray()) {
            // The list keeps its count; the rest of a hand-made or damaged file is not even looked at.
            if (FStrings.size() >= FMax)
                break;
            if (!v.isString() || v.toString().isEmpty() || v.toString().size() > MaxPathLength)
                continue;
            const QString name = v.toString();
            bool duplicate = false;
            for (const QString& s : FStrings)
                duplicate = duplicate || SameFile(s, name);
            if (!duplicate)
                FStrings.append(name);
        }
    }
    RebuildMenu();
}

void TQVMRU::RebuildMenu()
{
    if (!FParent)
        return;
    FParent->setUpdatesEnabled(false);
    for (QAction* a : FParent->actions()) {
        FParent->removeAction(a);
        if (a->parent() == FParent)
            a->deleteLater();
    }
    FParent->setEnabled(!FStrings.isEmpty());
    for (qsizetype i = 0; i < FStrings.size(); ++i) {
        QString caption = FStrings[i];
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));  // a file name is not a mnemonic
        QAction* item = new QAction(caption, FParent);
        item->setObjectName(QStringLiteral("mru_%1").arg(i));
        item->setData(FStrings[i]);
        connect(item, &QAction::triggered, this, [this, item] {
            if (FOnMRUItemClick)
                FOnMRUItemClick(item->data().toString());
        });
        FParent->addAction(item);
    }
    FParent->setUpdatesEnabled(true);
}
