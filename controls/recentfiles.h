#pragma once
// The recent-files list: most recent first, shown under a menu and kept in a small JSON file.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QMenu;

class TQVMRU : public QObject
{
    Q_OBJECT
public:
    using TItemClick = std::function<void(const QString& fileName)>;

    explicit TQVMRU(QMenu* parent = nullptr, QObject* owner = nullptr);

    const QStringList& Items() const { return FStrings; }
    int Max() const { return FMax; }
    void SetMax(int value) { FMax = value; }
    void SetOnMRUItemClick(TItemClick handler) { FOnMRUItemClick = std::move(handler); }

    // Puts the name first: an entry for the same file moves up (keeping its stored spelling), the
    // oldest beyond Max drop out.
    void Add(const QString& fileName);
    void Clear();

    // Writes {"MRU":[...]} as one UTF-8 line with a byte-order mark, atomically. An empty list writes
    // nothing. Returns false when the file could not be written; never throws.
    bool SaveToJSON(const QString& fileName) const;
    // Replaces the list by the file's names; a missing file changes nothing, an unreadable one gives
    // an empty list.
    void LoadFromJSON(const QString& fileName);

    // Whether two names denote the same file on this platform's usual file systems.
    static bool SameFile(const QString& a, const QString& b);

private:
    void RebuildMenu();

    QStringList FStrings;
    int FMax = 8;
    QPointer<QMenu> FParent;
    TItemClick FOnMRUItemClick;
};
