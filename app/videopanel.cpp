#include "app/videopanel.h"
#include "core/tagfuncs.h"

#include "controls/tagrenderer.h"

#include <QDragEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

TVideoPanel::TVideoPanel(QWidget* parent)
    : QGraphicsView(parent)
    , FOverlay(new QGraphicsTextItem)
{
    setObjectName(QStringLiteral("recVideoView"));
    auto* scene = new QGraphicsScene(this);
    scene->setBackgroundBrush(Qt::black);
    scene->addItem(FOverlay);
    setScene(scene);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setMinimumSize(32, 24);

    FOverlay->setZValue(1);
    FOverlay->setDefaultTextColor(Qt::white);
    QFont font = FOverlay->font();
    font.setPointSize(14);
    font.setBold(true);
    FOverlay->setFont(font);
    // An outline-like shadow keeps white text readable on a bright picture.
    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setOffset(1.5, 1.5);
    shadow->setBlurRadius(2);
    shadow->setColor(Qt::black);
    FOverlay->setGraphicsEffect(shadow);
    PlaceItems();
}

void TVideoPanel::SetVideoItem(QGraphicsObject* item)
{
    delete FVideo;
    FVideo = item;
    if (FVideo)
        scene()->addItem(FVideo);
    PlaceItems();
}

void TVideoPanel::SetSubtitle(const QString& text)
{
    if (text == FText)
        return;
    FText = text;
    auto* document = FOverlay->document();
    document->clear();
    QTextCursor cursor(document);
    QTextBlockFormat block;
    block.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(block);
    const TTagNames names{QStringLiteral("{"), QStringLiteral("}"), QStringLiteral("B"), QStringLiteral("I"),
                          QStringLiteral("U"), QStringLiteral("S"), QStringLiteral("C")};
    QString lines = ViewerText(text);
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('|'), QLatin1Char('\n'));
    bool first = true;
    for (const QString& line : lines.split(QLatin1Char('\n'))) {
        if (!first)
            cursor.insertBlock(block);
        first = false;
        const TTaggedText tagged = ParseTaggedText(line, names, FOverlay->font(), Qt::white);
        int at = 0;
        for (const QTextLayout::FormatRange& f : tagged.Formats) {
            if (f.start > at)
                cursor.insertText(tagged.Text.mid(at, f.start - at), QTextCharFormat());
            cursor.insertText(tagged.Text.mid(f.start, f.length), f.format);
            at = f.start + f.length;
        }
        if (at < tagged.Text.size())
            cursor.insertText(tagged.Text.mid(at), QTextCharFormat());
    }
    PlaceItems();
}

QString TVideoPanel::OverlayPlainText() const
{
    return FOverlay->document()->toPlainText();
}

void TVideoPanel::PlaceItems()
{
    const QSizeF size = viewport()->size();
    scene()->setSceneRect(QRectF(QPointF(0, 0), size));
    if (FVideo) {
        FVideo->setPos(0, 0);
        FVideo->setProperty("size", size);
    }
    FOverlay->setTextWidth(size.width());
    const qreal height = FText.isEmpty() ? 0 : FOverlay->boundingRect().height();
    FOverlay->setPos(0, std::max<qreal>(0, size.height() - height - 8));
}

void TVideoPanel::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    PlaceItems();
}

void TVideoPanel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void TVideoPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void TVideoPanel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
    else if (event->button() == Qt::RightButton)
        emit RightReleased();
}

void TVideoPanel::dragEnterEvent(QDragEnterEvent* event)
{
    event->setDropAction(Qt::LinkAction);
    event->accept();
}

void TVideoPanel::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(Qt::LinkAction);
    event->accept();
}

void TVideoPanel::dropEvent(QDropEvent* event)
{
    event->accept();
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile())
        emit FileDropped(urls.first().toLocalFile());
}
