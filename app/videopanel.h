#pragma once
// The video preview: the picture (the player's QGraphicsVideoItem) with the subtitle of the moment drawn
// over it by a text item, tags applied. A QLabel over a video widget would be hidden by the video surface.
#include <QGraphicsView>
#include <QString>

class QGraphicsTextItem;
class QGraphicsObject;

class TVideoPanel : public QGraphicsView
{
    Q_OBJECT
public:
    explicit TVideoPanel(QWidget* parent = nullptr);

    // The player's picture (made with the player, at the first video open), under the subtitle; the
    // panel's scene takes it over.
    void SetVideoItem(QGraphicsObject* item);
    QGraphicsObject* VideoItem() const { return FVideo; }
    // A stored text ("|" between lines, tags applied); an unchanged text repaints nothing.
    void SetSubtitle(const QString& text);
    const QString& Subtitle() const { return FText; }
    QString OverlayPlainText() const;

signals:
    void Clicked();
    void RightReleased();
    void FileDropped(const QString& fileName);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void PlaceItems();

    QGraphicsObject* FVideo = nullptr;
    QGraphicsTextItem* FOverlay;
    QString FText;
};
