#include "sync/app/winWhatisthis.h"

#include "sync/app/App.h"

#include "common/coursesystem/CourseSystems.h"

#include "framework/core/Text.h"

#include <QImage>
#include <QPainter>

namespace pontivo {

using namespace fw::ui;

namespace {

const QColor kLink(0, 0, 238);

QImage canvasImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

void drawFrame(QPainter &p, const QRect &r, const QColor &fill)
{
    p.setPen(QColor(150, 150, 150));
    p.setBrush(fill);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

// A link drawn underlined, with an arrow pointing at it from the right.
void pointedLink(QPainter &p, const QPoint &at, const QString &text, bool arrowBelow = false)
{
    QFont f = p.font();
    f.setUnderline(true);
    p.setFont(f);
    p.setPen(kLink);
    p.drawText(at, text);
    const int w = QFontMetrics(f).horizontalAdvance(text);
    f.setUnderline(false);
    p.setFont(f);
    p.setPen(QPen(QColor(220, 40, 40), 2));
    const QRect box(at.x() - 3, at.y() - QFontMetrics(f).ascent() - 2, w + 6, QFontMetrics(f).height() + 3);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 3, 3);
    (void)arrowBelow;
}

} // namespace

Picture winWhatisthis::sakai_sso_link()
{
    static const Picture picture = [] {
        QImage image = canvasImage(381, 66);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        drawFrame(p, QRect(0, 0, 381, 66), QColor(245, 245, 245));
        p.fillRect(QRect(1, 1, 379, 22), QColor(60, 90, 130));
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QPoint(8, 16), QStringLiteral("Vottle"));
        f.setBold(false);
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(QColor(60, 60, 60));
        p.drawText(QPoint(10, 46), QStringLiteral("Course Sync  |  Roster  |"));
        pointedLink(p, QPoint(160, 46), QStringLiteral("SSO Security Key"));
        return Picture(image);
    }();
    return picture;
}

Picture winWhatisthis::Vottlemoodle()
{
    static const Picture picture = [] {
        QImage image = canvasImage(180, 85);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        drawFrame(p, QRect(0, 0, 180, 85), Qt::white);
        p.fillRect(QRect(1, 1, 178, 20), QColor(230, 230, 230));
        QFont f = p.font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(40, 40, 40));
        p.drawText(QPoint(8, 15), QStringLiteral("Vottle"));
        f.setBold(false);
        f.setPixelSize(10);
        p.setFont(f);
        p.drawText(QPoint(10, 40), QStringLiteral("Course settings"));
        pointedLink(p, QPoint(10, 64), QStringLiteral("Single Sign-On Security Key"));
        return Picture(image);
    }();
    return picture;
}

Picture winWhatisthis::Bb_SSOkey()
{
    static const Picture picture = [] {
        QImage image = canvasImage(116, 85);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        drawFrame(p, QRect(0, 0, 116, 85), QColor(250, 250, 250));
        p.fillRect(QRect(1, 1, 114, 18), QColor(70, 70, 70));
        QFont f = p.font();
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QPoint(6, 14), QStringLiteral("Course Tools"));
        f.setBold(false);
        p.setFont(f);
        p.setPen(QColor(60, 60, 60));
        p.drawText(QPoint(8, 36), QStringLiteral("Announcements"));
        pointedLink(p, QPoint(8, 56), QStringLiteral("Vottle Instructor"));
        f.setUnderline(true);
        p.setFont(f);
        p.setPen(kLink);
        p.drawText(QPoint(8, 72), QStringLiteral("Tools"));
        return Picture(image);
    }();
    return picture;
}

winWhatisthis::winWhatisthis(App &app) : Window(FrameKind::Document, 450, 300), m_app(app)
{
    setTitle(QStringLiteral("Pontivo"));
    setResizable(false);
    setMinimizeBox(false);
    setZoomBox(false);
    setMinimumSize(450, 300);
    setMaximumSize(450, 300);

    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 20, 14, 410, 28);
    StaticText1->setText(QStringLiteral("How to find your Single Sign-On security key"));
    StaticText1->setTextSize(16);
    StaticText1->setTextColor(QColor(0x00, 0x60, 0xB8));
    Separator1 = add<Separator>(QStringLiteral("Separator1"), 20, 234, 410, 8);
    cmdOK = add<PushButton>(QStringLiteral("cmdOK"), 350, 260, 80, 20);
    cmdOK->setCaption(QStringLiteral("OK"));
    PagePanel1 = add<PagePanel>(QStringLiteral("PagePanel1"), 0, 46, 450, 176);
    PagePanel1->setPanelCount(3);

    auto text = [this](const QString &name, int page, int l, int t, int w, int h, const QString &s, bool multi) {
        auto *label = add<Label>(name, l, t, w, h);
        label->setText(s);
        label->setMultiline(multi);
        label->setContainer(PagePanel1, page);
        return label;
    };
    auto canvas = [this](const QString &name, int page, int l, int t, int w, int h, const Picture &picture) {
        auto *c = add<Canvas>(name, l, t, w, h);
        c->setBackdrop(picture);
        c->setContainer(PagePanel1, page);
        return c;
    };
    StaticText2 = text(QStringLiteral("StaticText2"), 0, 20, 48, 410, 66,
                       QStringLiteral("To find your security key, log into your campus Sakai server and go to the Vottle "
                                      "section for your course. Click the \"SSO Security Key\" link in the page header "
                                      "to navigate to the page with your key."),
                       true);
    StaticText3 = text(QStringLiteral("StaticText3"), 0, 20, 202, 331, 20,
                       QStringLiteral("Copy the key from Sakai and paste it into Vottle."), false);
    Canvas1 = canvas(QStringLiteral("Canvas1"), 0, 35, 124, 381, 66, sakai_sso_link());
    StaticText4 = text(QStringLiteral("StaticText4"), 1, 20, 48, 410, 66,
                       QStringLiteral("To find your security key, log in to your campus Moodle server and look for the "
                                      "Vottle block on your home page. Click the \"Single Sign-On Security Key\" link to "
                                      "navigate to the page with your key."),
                       true);
    Canvas2 = canvas(QStringLiteral("Canvas2"), 1, 135, 114, 180, 85, Vottlemoodle());
    StaticText5 = text(QStringLiteral("StaticText5"), 1, 20, 202, 372, 20,
                       QStringLiteral("Copy the key from Moodle and paste it into Vottle."), false);
    Canvas3 = canvas(QStringLiteral("Canvas3"), 2, 139, 105, 116, 85, Bb_SSOkey());
    StaticText7 = text(QStringLiteral("StaticText7"), 2, 20, 48, 410, 66,
                       QStringLiteral("To find your security key, log into your campus Blackboard server and click the "
                                      "\"Vottle Instructor Tools\" link in the \"Course Tools\" panel. "),
                       true);
    StaticText6 = text(QStringLiteral("StaticText6"), 2, 20, 202, 410, 20,
                       QStringLiteral("Copy the key from Blackboard and paste it into Vottle. "), false);
    cmdOK->Action = [this] { cmdOK_Action(); };
}

void winWhatisthis::Open()
{
    const QString type = fw::upper(fw::trim(m_app.state().gCmsType));
    using CourseSystems::Family;
    PagePanel1->setValue(CourseSystems::isFamily(type, Family::Moodle) ? 1 : CourseSystems::isFamily(type, Family::BB91) ? 2 : 0);
    modGraphics::MoveToCenter(*this);
}

} // namespace pontivo
