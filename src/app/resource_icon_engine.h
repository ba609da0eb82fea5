#pragma once
// An icon drawn from PNGs in the program's resources, one for each of a few square sizes, read
// each time a size is asked for and never kept. The window system copies a window's icon when
// the window gets it; holding the decoded images as well (a third of a megabyte for 48, 128 and
// 256 px) would only cost memory for as long as the program runs.

#include <QIconEngine>
#include <QList>
#include <QString>

namespace velmora::app {

class ResourceIconEngine : public QIconEngine {
public:
    // `path_pattern` holds %1 for the size, as in ":/icons/%1x%1/name.png".
    ResourceIconEngine(QString path_pattern, QList<int> sizes);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;

private:
    int size_for(const QSize &wanted) const;
    QImage image_of(int size) const;

    QString path_pattern_;
    QList<int> sizes_;  // ascending
};

}  // namespace velmora::app
