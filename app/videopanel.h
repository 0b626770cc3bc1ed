#pragma once
// The video preview: the picture (a QGraphicsVideoItem) with the subtitle of the moment drawn over it
// by a text item, tags applied. A QLabel over a video widget would be hidden by the video surface.
#include <QGraphicsView>
#include <QString>

class QGraphicsTextItem;
class QGraphicsVideoItem;

class TVideoPanel : public QGraphicsView
{
    Q_OBJECT
public:
    explicit TVideoPanel(QWidget* parent = nullptr);

    // The picture's output, made at the first call: making it starts the multimedia backend, which a
    // window that never opens a video does without.
    QGraphicsVideoItem* VideoItem();
    bool HasVideoItem() const { return FVideo != nullptr; }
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

    QGraphicsVideoItem* FVideo = nullptr;
    QGraphicsTextItem* FOverlay;
    QString FText;
};
