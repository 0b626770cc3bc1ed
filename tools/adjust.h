#pragma once
// The adjust dialog: re-times the document from synchronisation points, either the first and the last
// subtitle ("Simple") or a list of points ("Advanced"), through the core's adjustment by points. The
// synchronisation-point action of the video keeps it open without modality and adds points to it.
#include <QDialog>
#include <QList>
#include <QString>
#include <cstdint>

namespace Ui {
class frmAdjust;
}
struct TAdjustSubtitles;
class TQVSubtitles;

// One synchronisation point: the subtitle, its show time when the point was added and the show time it
// is to get. Layout is the document's layout then, so a point follows its row when rows above it are
// inserted or deleted, and is known to be gone when its own row is deleted.
struct TAdjustItem {
    int32_t Index = 0;
    uint32_t OldTime = 0;
    uint32_t NewTime = 0;
    uint64_t Layout = 0;
};

using TAdjustList = QList<TAdjustItem>;

class TfrmAdjust : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAdjust(QWidget* parent = nullptr);
    ~TfrmAdjust() override;

    Ui::frmAdjust* Form() const { return ui; }
    const TAdjustList& Points() const { return FList; }
    void SetPage(int page);

    // Appends a point unless its subtitle already has one.
    void AddSyncPoint(uint32_t oldTime, uint32_t newTime, int32_t index);

    QString sNegative = QStringLiteral("Times before 00:00:00.000 cannot be used.");
    QString sLastBeforeFirst = QStringLiteral("The last spoken line must start after the first one.");
    QString sTooFewRows = QStringLiteral("Adjusting needs at least two subtitles.");
    QString sOutOfOrder = QStringLiteral("Subtitle %1 is to start at %2, not after subtitle %3 at %4: a later subtitle must start later.");
    QString sRowGone = QStringLiteral("The subtitle of the point %1 --> %2 was deleted or moved. Remove that point and add it again.");

    // The anchors of the page shown; false (with the reason) when they are refused.
    bool BuildPoints(TAdjustSubtitles& points, QString& error) const;
    void btnApplyClick();
    void btnAddClick();
    void btnRemoveClick();

private:
    void SetCtrlsToTab(int page);
    void numSubtitleChange();
    void RefreshGrid();
    // Moves the points to the rows their subtitles have now.
    void FollowRows();

    Ui::frmAdjust* ui;
    TAdjustList FList;
    // The document told this window of its row changes, and the token of that.
    const TQVSubtitles* FListened = nullptr;
    int FListener = 0;
};

// The open dialog, null while none is open.
extern TfrmAdjust* frmAdjust;
