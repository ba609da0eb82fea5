/*
 * Serves an icon from square PNGs whose paths come from one pattern with the size filled in.
 * Drawing requests meet in scaledPixmap: paint passes the painter's pixel ratio and pixmap passes
 * 1.0. From there size_for picks the image to read, image_of decodes it, and the result is fitted
 * to the request and, for modes other than normal, restyled. actualSize uses the same choice of
 * image without decoding anything.
 */
#include "app/resource_icon_engine.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace velmora::app {

ResourceIconEngine::ResourceIconEngine(QString path_pattern, QList<int> sizes)
    : path_pattern_(std::move(path_pattern)), sizes_(std::move(sizes))
{
    // size_for takes the first size that is large enough and falls back on the last one, so both
    // answers depend on ascending order.
    std::sort(sizes_.begin(), sizes_.end());
}

int ResourceIconEngine::size_for(const QSize &wanted) const
{
    // The smallest image at least as large as asked, else the largest.
    const int side = std::max(wanted.width(), wanted.height());
    // With 48, 128 and 256, a request for 100x60 has side 100 and takes 128, while a request for
    // 300x300 takes 256.
    for (const int size : sizes_) {
        if (size >= side)
            return size;
    }
    return sizes_.isEmpty() ? 0 : sizes_.back();
}

QImage ResourceIconEngine::image_of(int size) const
{
    // Read as PNG, which Qt reads itself: a reader left to find the format asks every image
    // format plugin first, and so loads them all (and libjpeg with them).
    QImageReader reader(path_pattern_.arg(size), QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QPixmap ResourceIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap ResourceIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale)
{
    // From here on sizes are in device pixels: 24x24 at scale 2 asks for a 48x48 image.
    const QSize device_size = size * scale;
    if (device_size.isEmpty())
        return {};
    QImage image = image_of(size_for(device_size));
    if (image.isNull())
        return {};
    // The aspect ratio is kept, so the result can be smaller than asked: 48x32 reads the 48 image
    // and shrinks it to 32x32.
    if (image.size() != device_size)
        image = image.scaled(device_size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    // Only a QApplication has a widget style. Under any other application object the mode is
    // ignored and the normal image is returned.
    if (mode != QIcon::Normal && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
    }
    // Set after the style may have replaced the pixmap. At ratio 2 a 96-pixel image then counts as
    // 48 units wide.
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

void ResourceIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
}

QList<QSize> ResourceIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    QList<QSize> sizes;
    for (const int size : sizes_)
        sizes.append(QSize(size, size));
    return sizes;
}

QSize ResourceIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    const int side = size_for(size);
    // The bound stops a promise of more than the image holds: 300x300 with a largest size of 256
    // gives 256x256, while 100x60 gives 60x60.
    return QSize(side, side).scaled(size, Qt::KeepAspectRatio).boundedTo(QSize(side, side));
}

QIconEngine *ResourceIconEngine::clone() const { return new ResourceIconEngine(path_pattern_, sizes_); }

QString ResourceIconEngine::key() const { return QStringLiteral("velmora-resource"); }

}  // namespace velmora::app
