/*
 * Keeps a picture as a handle to a shared Impl, so copies draw into and read the same pixels, and
 * an empty handle means no picture. Files come in through open, or through named, which caches its
 * results by case-folded name. The mask is a second Impl that composed turns into transparency.
 * Both save methods start from composed, encode in memory and then write the bytes out.
 */
#include "framework/ui/Picture.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/FolderItem.h"
#include "framework/io/Places.h"
#include "framework/ui/Graphics.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>

namespace fw::ui {

// The Graphics is built on the address of image, so it is declared after it and destroyed before
// it. The mask is an Impl too, which lets mask() hand it out as an ordinary Picture.
struct Picture::Impl {
    QImage image;
    int depth = 32;
    std::unique_ptr<Graphics> graphics;
    std::shared_ptr<Impl> mask;
};

namespace {

QString &resourcesFolderOverride()
{
    static QString folder;
    return folder;
}

QHash<QString, Picture> &namedCache()
{
    static QHash<QString, Picture> cache;
    return cache;
}

} // namespace

Picture::Picture() = default;

Picture::Picture(int width, int height, int depth) : d_(std::make_shared<Impl>())
{
    // QImage is null at zero size, so each side is at least 1: a 0 by 0 request gives one white
    // pixel. The depth is just recorded; the pixel format is the same for every depth.
    d_->image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    d_->image.fill(Qt::white);
    d_->depth = depth;
}

Picture::Picture(const QImage &image)
{
    // A null image leaves d_ empty, so isNull() tells the caller that there is nothing to draw.
    if (image.isNull())
        return;
    d_ = std::make_shared<Impl>();
    d_->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

Picture Picture::open(const QString &path)
{
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a photo taken sideways comes in upright.
    reader.setAutoTransform(true);
    const QImage img = reader.read();
    return img.isNull() ? Picture() : Picture(img);
}

void Picture::setResourcesFolder(const QString &folder)
{
    resourcesFolderOverride() = folder;
    // Cached pictures were loaded from the previous folder and must not answer for the new one.
    clearNamedCache();
}

QString Picture::resourcesFolder()
{
    if (!resourcesFolderOverride().isEmpty())
        return resourcesFolderOverride();
    // The install root holds the programs and "Resources".
    return fw::places::resourcesFolder().path();
}

void Picture::clearNamedCache() { namedCache().clear(); }

Picture Picture::named(const QString &fileName)
{
    auto &cache = namedCache();
    const QString key = fw::caseKey(fileName);
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    // File names are matched without regard to case; only a file directly in the folder.
    const fw::FolderItem file = fw::FolderItem(resourcesFolder()).child(fileName);
    Picture p = file.isFile() ? open(file.path()) : Picture();
    // Misses are cached as well: a file added later is found only after clearNamedCache. Callers
    // get handles to the same pixels, so drawing into a named picture changes it for all of them.
    cache.insert(key, p);
    return p;
}

int Picture::width() const { return d_ ? d_->image.width() : 0; }
int Picture::height() const { return d_ ? d_->image.height() : 0; }
int Picture::depth() const { return d_ ? d_->depth : 0; }

Graphics &Picture::graphics() const
{
    // The caller must have a picture; Q_ASSERT checks this in debug builds only. The Graphics is
    // made on first use and then kept, which is how its state lasts between calls.
    Q_ASSERT(d_);
    if (!d_->graphics)
        d_->graphics = std::make_unique<Graphics>(&d_->image);
    return *d_->graphics;
}

bool Picture::hasMask() const { return d_ && d_->mask; }

Picture Picture::mask(bool create) const
{
    if (!d_)
        return {};
    if (!d_->mask && create) {
        d_->mask = std::make_shared<Impl>();
        d_->mask->image = QImage(d_->image.size(), QImage::Format_ARGB32_Premultiplied);
        d_->mask->image.fill(Qt::black);
    }
    // The result shares the mask's Impl, so drawing into it changes this picture's mask directly.
    return d_->mask ? Picture(d_->mask) : Picture();
}

QImage Picture::image() const { return d_ ? d_->image : QImage(); }

QImage Picture::composed() const
{
    if (!d_)
        return {};
    if (!d_->mask)
        return d_->image;
    // In the non-premultiplied format alpha can change without rescaling the colours. The mask is
    // stretched to the picture's size so that both can be read pixel by pixel.
    QImage out = d_->image.convertToFormat(QImage::Format_ARGB32);
    const QImage m = d_->mask->image.scaled(out.size()).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        const auto *mline = reinterpret_cast<const QRgb *>(m.constScanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Mask brightness lowers the alpha the pixel already has: on an opaque pixel, black
            // (0) keeps 255, grey 128 gives 127 and white (255) gives 0.
            const int alpha = (255 - qGray(mline[x])) * qAlpha(line[x]) / 255;
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
        }
    }
    return out;
}

namespace {

// Encoded in memory, then written as every file of the framework: atomically, and private to
// the user when new.
bool writeImage(const QImage &image, const QString &path, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // A failed encoding returns before the path is touched, so an existing file stays as it was.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format, quality))
        return false;
    return fw::writeBytes(fw::FolderItem(path), bytes).ok();
}

} // namespace

bool Picture::saveAsJPEG(const QString &path, int quality) const
{
    if (!d_)
        return false;
    // JPEG has no transparency: flatten onto white.
    QImage flat(d_->image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    Graphics g(&flat);
    g.drawImage(composed(), 0, 0, flat.width(), flat.height());
    return writeImage(flat, path, "JPEG", quality);
}

// PNG keeps the transparency from composed(); -1 asks Qt for its default quality.
bool Picture::saveAsPNG(const QString &path) const { return d_ && writeImage(composed(), path, "PNG", -1); }

QColor Picture::pixel(int x, int y) const
{
    // A point outside the picture gives an invalid QColor, not black. The mask is not considered.
    if (!d_ || !d_->image.valid(x, y))
        return {};
    return d_->image.pixelColor(x, y);
}

} // namespace fw::ui
