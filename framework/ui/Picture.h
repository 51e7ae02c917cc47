#pragma once
// A picture as the framework has it: a reference to shared pixels (copies of a Picture are
// the same picture), with an optional mask (black opaque, white transparent, grey between)
// and a persistent Graphics for drawing into it.
#include <QColor>
#include <QImage>
#include <QString>
#include <memory>

namespace fw::ui {

class Graphics;

class Picture {
public:
    Picture(); // no picture (isNull)
    Picture(int width, int height, int depth = 32);
    explicit Picture(const QImage &image);

    // Opens an image file; no picture when the file is missing or no image.
    static Picture open(const QString &path);
    // A picture of the application's resources folder ("delete.png"), loaded once per run
    // and shared by every caller; no picture when the file is missing.
    static Picture named(const QString &fileName);
    static void setResourcesFolder(const QString &folder);
    static QString resourcesFolder();
    static void clearNamedCache();

    bool isNull() const { return !d_; }
    explicit operator bool() const { return static_cast<bool>(d_); }
    bool operator==(const Picture &other) const { return d_ == other.d_; }

    int width() const;
    int height() const;
    int depth() const;

    // The picture's drawing context; its state (colour, font, pen) persists between calls.
    Graphics &graphics() const;

    bool hasMask() const;
    // The mask layer, created (all black, fully opaque) when there is none and create is
    // true; no picture otherwise.
    Picture mask(bool create = true) const;

    // The pixels as drawn, mask not applied.
    QImage image() const;
    // The pixels with the mask turned into transparency (what drawing the picture shows).
    QImage composed() const;

    bool saveAsJPEG(const QString &path, int quality = 80) const;
    bool saveAsPNG(const QString &path) const;

    QColor pixel(int x, int y) const;

private:
    struct Impl;
    explicit Picture(std::shared_ptr<Impl> d) : d_(std::move(d)) {}
    std::shared_ptr<Impl> d_;
    friend class Graphics;
};

} // namespace fw::ui
