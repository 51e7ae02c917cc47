/*
 * Lays out a fixed page of explanatory text with three links over it and opens the report page
 * behind a clicked link. A click carries the link's index to lblLink_MouseDown(), which has
 * linkTarget() turn it into a path below the course folder and passes that to the openDocument
 * service. The index given when a link is built is therefore the one thing that ties it to its
 * page. accessor() and existing() share one file-level pointer, through which callers reach the
 * current window.
 */
#include "gradebook/sidewindows/winReportInfo.h"

#include "gradebook/sidewindows/SideServices.h"

#include "common/ui/modGraphics.h"
#include "common/ui/modHelp.h"
#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"

#include <QPointer>

using namespace fw::ui;

namespace gradebook {

namespace {
// A QPointer turns null by itself when the window object is deleted, so it never dangles. A closed
// window may not be deleted yet, which is why both readers also ask isClosed().
QPointer<winReportInfo> g_open;
const QColor navy(0, 0, 128);
const QColor blue(0, 0, 255);
} // namespace

// Positions are absolute within 500 by 399: text starts at 20 and is 460 wide, which leaves 20 on
// the right. The window cannot be resized, so no control needs locks.
winReportInfo::winReportInfo() : Window(FrameKind::MovableModal, 500, 399)
{
    setTitle(QStringLiteral("HTML Reports"));
    setCloseBox(false);
    setResizable(false);
    setMinimizeBox(false);
    setZoomBox(false);
    setBackColor(QColor(255, 255, 221));
    setHasBackColor(true);
    // Heights above 30 make a label multiline; the lowest one built here is 34 high, so all five
    // wrap their text.
    const auto text = [this](const char *name, int l, int t, int w, int h, const QString &s) {
        auto *label = add<Label>(QString::fromLatin1(name), l, t, w, h);
        label->setTextFont(QStringLiteral("Trebuchet MS"));
        label->setTextSize(13);
        label->setMultiline(h > 30);
        label->setText(s);
        return label;
    };
    // The three links share one control name and differ by index. The same index goes to the
    // control and to the array, since the handlers and linkTarget() know a link by nothing else.
    const auto link = [this](int index, int l, int t, int w, const QString &s) {
        auto *label = add<LinkLabel>(QStringLiteral("lblLink"), l, t, w, 20, index);
        label->setTextFont(QStringLiteral("Trebuchet MS"));
        label->setTextSize(13);
        label->setUnderline(true);
        label->setHoverColors(navy, blue);
        label->setText(s);
        lblLink.add(label, index);
    };
    // Open() looks for the folder name in this text literally and replaces it, so a new spelling
    // here needs the same spelling there.
    lblSummary = text("lblSummary", 20, 52, 460, 86,
                      QStringLiteral("You have now generated (or updated, if you have used this function before) two HTML "
                                     "reports containing your class polling data. These are easily printable, readable and "
                                     "can also be posted to a course web site or your campus course management system (such "
                                     "as Blackboard). You may access these reports from your DeDarovuRA folder:"));
    lblSummary->setBold(true);
    StaticText2 = text("StaticText2", 20, 8, 460, 41, QStringLiteral("Report Summary"));
    StaticText2->setTextSize(24);
    StaticText2->setBold(true);
    StaticText2->setTextColor(navy);
    StaticText2->setAlignment(TextAlign::Center);
    StaticText3 = text("StaticText3", 20, 150, 460, 91,
                       QStringLiteral("1. Term Session Summary and Review details both your cumulative and individual "
                                      "session polling data. No individual student scores or votes are included. For each "
                                      "session, we provide individual question statistics, your question (via the "
                                      "screenshot taken when you began polling), and the graph with voting results. This "
                                      "report is a great study and review tool for students."));
    // Sits at the left and top of StaticText3 and repeats its first words. Moving or rewording one
    // means doing the same to the other.
    link(0, 20, 150, 261, QStringLiteral("1. Term Session Summary and Review"));
    StaticText5 = text("StaticText5", 20, 285, 460, 60,
                       QStringLiteral("Cumulative Scores, which provide you with an easily printable overview of your "
                                      "students\u2019 entire performance with Vottle. This is a great resource for you, "
                                      "especially for struggling students. "));
    link(2, 20, 285, 138, QStringLiteral("Cumulative Scores"));
    // This paragraph stops in mid-sentence; StaticText5, placed below it at 285, carries the
    // sentence on.
    StaticText4 = text("StaticText4", 20, 253, 460, 34,
                       QStringLiteral("2. Student Voting Data. This report contains your individual students\u2019 polling "
                                      "statistics, by session and by question. This report also links to your students\u2019 "));
    link(1, 20, 253, 138, QStringLiteral("2. Student Voting Data."));
    cmdClose = add<PushButton>(QStringLiteral("cmdClose"), 388, 359, 80, 20);
    cmdClose->setCaption(QStringLiteral("Close"));
    cmdClose->setDefault(true);
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 20, 359, 22, 22);
    wireHelpCanvas(Canvas1, helpTopic, true);

    lblLink.wire(&LinkLabel::MouseEnter, this, &winReportInfo::lblLink_MouseEnter);
    lblLink.wire(&LinkLabel::MouseExit, this, &winReportInfo::lblLink_MouseExit);
    lblLink.wire(&LinkLabel::MouseDown, this, &winReportInfo::lblLink_MouseDown);
    cmdClose->Action.connect(this, &winReportInfo::cmdClose_Action);
}

winReportInfo &winReportInfo::accessor()
{
    // A closed window is replaced even while its object still exists, so callers do not get one
    // that is on its way out. The reference is good only as long as that window lives; ask again
    // rather than keep it.
    if (!g_open || g_open->isClosed())
        g_open = Window::createReleased<winReportInfo>();
    return *g_open;
}

winReportInfo *winReportInfo::existing() { return g_open && !g_open->isClosed() ? g_open.data() : nullptr; }

// Only puts the path together and does not check that the page has been written. Index 2 gives
// Reports/StudentTermReport.html below the course folder, while 0 and 1 lie directly in it.
fw::FolderItem winReportInfo::linkTarget(const fw::FolderItem &course, int index)
{
    switch (index) {
    case 0: return course.child(QStringLiteral("Term_Summary.html"));
    case 1: return course.child(QStringLiteral("Student_Voting_Data.html"));
    case 2: return course.child(QStringLiteral("Reports")).child(QStringLiteral("StudentTermReport.html"));
    default: return {};
    }
}

// The hover colours are the links' own (LinkLabel::setHoverColors); nothing more to do here.
void winReportInfo::lblLink_MouseEnter(int) {}
void winReportInfo::lblLink_MouseExit(int) {}

bool winReportInfo::lblLink_MouseDown(int index, int, int)
{
    const fw::FolderItem course = sideServices().rootFolder ? sideServices().rootFolder() : fw::FolderItem();
    const fw::FolderItem page = linkTarget(course, index);
    // An index without a page, or an unset openDocument service, makes the click do nothing.
    if (!page.isNull() && sideServices().openDocument)
        (void)sideServices().openDocument(page);
    return true;
}

void winReportInfo::cmdClose_Action() { close(); }

void winReportInfo::Open()
{
    // Running this again changes nothing, because the name it searches for is gone after the first
    // replacement.
    lblSummary->setText(lblSummary->text().replace(QStringLiteral("DeDarovuRA"), QStringLiteral("Vottle mac")));
    modGraphics::MoveToCenter(*this);
}

bool winReportInfo::KeyDown(const QString &key)
{
    if (isHelpKey(key))
        modHelp::showHelp(helpTopic);
    return false;
}

} // namespace gradebook
