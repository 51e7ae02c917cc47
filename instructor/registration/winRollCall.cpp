#include "instructor/registration/winRollCall.h"

#include "framework/core/Text.h"
#include "framework/rt/Events.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Picture.h"
#include "instructor/ui/InstructorDialogs.h"
#include "instructor/ui/UIDeclares.h"
#include "instructor/ui/modGraphics.h"

#include <QFontMetrics>
#include <QPointer>
#include <QWidget>

using namespace fw::ui;
using registration::RollCallModel;

namespace {

QPointer<winRollCall> g_open;

const QString kTitle = QStringLiteral("Vottle");
const QString kBaseError = QStringLiteral("There was an error comunicating with the Vottle base.");

// The captions keep their places; where this desktop's font is wider than the layout's, a
// text gets a smaller size instead of being cut.
void fitText(Label *label, const QString &text, int width, double size)
{
    label->setTextSize(size);
    if (text.isEmpty() || !label->widget())
        return;
    for (double fitted = size; fitted > 8; --fitted) {
        if (QFontMetrics(label->widget()->font()).horizontalAdvance(text) <= width)
            break;
        label->setTextSize(fitted - 1);
    }
}

Label *addLabel(Window *w, const QString &name, const QRect &at, const QString &text, double size, bool bold,
                TextAlign align = TextAlign::Left, const QColor &colour = Qt::black)
{
    auto *label = w->add<Label>(name, at.left(), at.top(), at.width(), at.height());
    label->setText(text);
    label->setTextSize(size);
    label->setBold(bold);
    label->setAlignment(align);
    label->setTextColor(colour);
    fitText(label, text, at.width(), size);
    return label;
}

ListBox *addPageList(Window *w, const QString &name, int top)
{
    auto *list = w->add<ListBox>(name, 20, top, 641, 137);
    list->setColumnCount(4);
    list->setColumnWidths(QStringLiteral("530,35,35,35"));
    list->setRowHeight(27);
    list->setHasHeading(false);
    list->setScrollBars(false, false);
    list->setTextSize(15);
    list->setBold(true);
    // The lists only show: a click selects nothing.
    list->CellClick = [](int, int, int, int) { return true; };
    return list;
}

void fill(ListBox *list, const std::vector<registration::RollCallRow> &rows)
{
    std::vector<QStringList> cells;
    std::vector<std::any> tags;
    cells.reserve(rows.size());
    for (const auto &row : rows) {
        cells.push_back(row.cells);
        tags.emplace_back(row.hasTag ? std::any(row.tag) : std::any());
    }
    list->setRows(cells, tags);
}

} // namespace

winRollCall::Links &winRollCall::links()
{
    static Links l;
    return l;
}

winRollCall *winRollCall::existing()
{
    return g_open.data();
}

namespace {
// The open sequence runs (it starts as the window is made, before instance() keeps it).
bool g_opening = false;
} // namespace

bool winRollCall::opening()
{
    return g_opening;
}

winRollCall *winRollCall::instance()
{
    if (winRollCall *open = existing(); open && !open->isClosed())
        return open;
    auto *w = Window::createReleased<winRollCall>();
    g_open = w;
    w->open();
    return w->isClosed() ? nullptr : w;
}

winRollCall::winRollCall()
    : Window(FrameKind::MovableModal, 681, 518)
    , tmrBlink(fw::Timer::Mode::Multiple, 200)
{
    setTitle(QStringLiteral("Roll Call Registration"));
    setCloseBox(false);
    setMinimizeBox(false);
    setZoomBox(false);
    setResizable(false);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    m_model = std::make_unique<RollCallModel>(links().model);
    m_model->changed = [this] { showModel(); };
    m_model->invalidateCell = [this](int row, int column) { lstDisplay->invalidateCell(row, column); };

    lstDisplay = addPageList(this, QStringLiteral("lstDisplay"), 106);
    lstDisplay->CellBackgroundPaint = [this](Graphics &g, int row, int) {
        const std::optional<QColor> colour = m_model->cellBackground(row);
        if (!colour)
            return true;
        g.setForeColor(*colour);
        g.fillRect(0, 0, g.width(), g.height());
        return false;
    };
    lstDisplay->CellTextPaint = [this](Graphics &g, int row, int column, int, int) {
        if (const std::optional<QColor> colour = m_model->cellTextColour(row, column))
            g.setForeColor(*colour);
        return false;
    };
    txtTimeLeft = addLabel(this, QStringLiteral("txtTimeLeft"), {638, 83, 23, 22}, QStringLiteral("0"), 13, true,
                           TextAlign::Right, QColor(255, 0, 0));
    addLabel(this, QStringLiteral("txtTimeLeft1"), {526, 82, 117, 22}, QStringLiteral("Time Remaining:"), 13, true,
             TextAlign::Right, QColor(255, 0, 0));
    auto *step2 = addLabel(this, QStringLiteral("txtTimeLeft11"), {20, 45, 641, 23},
                           QStringLiteral("Step 2: Press the button that matches the 2nd letter next to your name or ID."),
                           16, false);
    step2->setMultiline(true);
    addLabel(this, QStringLiteral("txtTimeLeft111"), {20, 252, 287, 22},
             QStringLiteral("Press \"DD\" to clear your registration"), 15, true);
    addLabel(this, QStringLiteral("txtTimeLeft1111"), {413, 252, 50, 22}, QStringLiteral("Allow"), 15, true,
             TextAlign::Right);
    txtSec = add<TextField>(QStringLiteral("txtSec"), 469, 253, 30, 22);
    txtSec->setTextSize(13);
    txtSec->setBold(true);
    txtSec->setMask(QStringLiteral("99"));
    txtSec->setBackColor(Qt::white);
    txtSec->TextChange = [this] { m_model->txtSec_TextChange(txtSec->text()); };
    addLabel(this, QStringLiteral("txtTimeLeft11111"), {502, 252, 159, 22}, QStringLiteral("seconds for viewing"), 15,
             true, TextAlign::Right);
    btnClose = add<BevelButton>(QStringLiteral("btnClose"), 578, 477, 83, 22);
    btnClose->setCaption(QStringLiteral("Close"));
    btnClose->Action.connect(this, &winRollCall::btnClose_Action);
    add<Separator>(QStringLiteral("Separator1"), 0, 286, 681, 7);
    lblClear = addLabel(this, QStringLiteral("lblClear"), {38, 474, 528, 36}, QString(), 20, false, TextAlign::Left,
                        QColor(130, 130, 130));
    lblBlink = addLabel(this, QStringLiteral("lblBlink"), {311, 474, 255, 28}, QString(), 20, false);
    lstNext = addPageList(this, QStringLiteral("lstNext"), 329);
    addLabel(this, QStringLiteral("txtTimeLeft11112"), {20, 305, 287, 22}, QStringLiteral("Up Next"), 15, true);
    addLabel(this, QStringLiteral("txtTimeLeft111121"), {20, 81, 287, 22}, QStringLiteral("Register Now"), 15, true);
    auto *step1 = addLabel(this, QStringLiteral("txtTimeLeft1113"), {20, 14, 641, 20},
                           QStringLiteral("Step 1: Press the button that matches the 1st letter next to your name or ID."),
                           16, false);
    step1->setMultiline(true);
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 12, 477, 23, 24);
    Canvas1->setBackdrop(Picture::named(QStringLiteral("helpIcon.png")));
    Canvas1->setAcceptFocus(true);
    const auto help = [] {
        if (links().showHelp)
            links().showHelp(QStringLiteral("registration"));
    };
    Canvas1->MouseDown = [help](int, int) {
        help();
        return false;
    };
    Canvas1->KeyDown = [help](const QString &key) {
        if (!key.isEmpty() && (key.at(0).unicode() == 32 || key.at(0).unicode() == 200))
            help();
        return false;
    };
    tmrBlink.setAction([this] { tmrBlink_Action(); });
}

winRollCall::~winRollCall()
{
    tmrBlink.setEnabled(false);
}

void winRollCall::showModel()
{
    const RollCallModel &m = *m_model;
    fill(lstDisplay, m.display());
    fill(lstNext, m.next());
    txtTimeLeft->setText(m.txtTimeLeft);
    lblClear->setText(m.lblClear);
    // The prompt and the blinking name share the line: the prompt keeps left of the name.
    fitText(lblClear, m.lblClear, m.lblBlink.isEmpty() ? lblClear->width() : lblBlink->left() - lblClear->left() - 4, 20);
    lblBlink->setText(m.lblBlink);
    fitText(lblBlink, m.lblBlink, lblBlink->width(), 20);
    lblBlink->setTextColor(m.lblBlinkColour);
}

bool winRollCall::KeyDown(const QString &key)
{
    if (!key.isEmpty() && key.at(0).unicode() == 200 && links().showHelp)
        links().showHelp(QStringLiteral("registration"));
    return false;
}

void winRollCall::Open()
{
    const Links &l = links();
    // Found from its opening on: the class ending while roll call starts (the command bar
    // closed in one of the waits below) ends roll call too.
    g_open = this;
    g_opening = true;
    struct Opened {
        ~Opened() { g_opening = false; }
    } opened;
    modGraphics::MoveToCenter(*this);
    if (l.clearBaseFoundAgain)
        l.clearBaseFoundAgain();
    m_model->startCountdown();
    txtTimeLeft->setText(m_model->txtTimeLeft);
    txtSec->setText(QString::number(m_model->TimeBetweenScreenChanges));
    m_model->FillList();
    if (l.logAction)
        l.logAction(QStringLiteral("winrollcall.open"));
    if (l.setRegistering)
        l.setRegistering(true);
    if (!finishStartingRegistration())
        return;
    // The command bar moves out of the way when its corner lies inside the window.
    if (Window *bar = l.commandBar ? l.commandBar() : nullptr) {
        if (const std::optional<int> moved = registration::commandBarTopOutOfTheWay(
                left(), top(), width(), height(), bar->left(), bar->top(), bar->height())) {
            CommandBarLeft = bar->left();
            CommandBarTop = bar->top();
            bar->setTop(*moved);
        }
    }
    if (const std::optional<QPoint> place = l.secondScreenPlace ? l.secondScreenPlace(*this) : std::nullopt) {
        setLeft(place->x());
        setTop(place->y());
    } else {
        modGraphics::MoveToCenter(*this);
    }
    setHeight(541);
    UIDeclares::MakeFloat(*this, false);
    UIDeclares::SetLevel(*this, 51);
}

bool winRollCall::finishStartingRegistration()
{
    const Links &l = links();
    hide();
    // Each wait hands out the events: the class may end meanwhile (the command bar closed),
    // and roll call with it; the window then starts nothing and tells nothing.
    fw::doEvents(1000);
    if (isClosed())
        return false;
    const bool accepting = l.startAccepting && l.startAccepting();
    if (isClosed()) {
        // Ended while the base started (the class's end), its stop finding no vote open yet:
        // the vote opened since goes with roll call.
        if (accepting && l.stopAccepting)
            (void)l.stopAccepting();
        return false;
    }
    if (!accepting) {
        hide();
        DialogUtils::ShowMessage(QStringLiteral("Could not start registration."), kTitle, this, kBaseError, QString());
        m_startFailed = true;
        close();
        return false;
    }
    fw::doEvents(1000);
    if (isClosed())
        return false;
    show();
    tmrBlink.setEnabled(true);
    if (l.registerTimer)
        l.registerTimer(true);
    return true;
}

bool winRollCall::endRollCall()
{
    const Links &l = links();
    // Nothing changes until the registrations can be written: a locked file keeps roll call on.
    if (l.checkRemotesFile && !l.checkRemotesFile(this))
        return false;
    // The base's stop lets the events run: roll call may have ended meanwhile (the bar closing
    // ends it) and the window may be gone. That end did the rest; nothing of it is touched.
    const QPointer<winRollCall> alive(this);
    // Until the stop returns, roll call's seconds stand still: a base found again after a loss
    // handled in the stop's waits would otherwise have its vote opened again by the next
    // second, left open behind the closed window.
    struct Stopping {
        QPointer<winRollCall> window;
        ~Stopping()
        {
            if (window)
                window->m_stopping = false;
        }
    } stopping{alive};
    m_stopping = true;
    const bool stopped = !l.stopAccepting || l.stopAccepting();
    if (!alive || isClosed())
        return false;
    if (!stopped) {
        DialogUtils::ShowMessage(QStringLiteral("Couldn't stop registration\n\n") + kBaseError, kTitle, this, QString(), QString());
        return false;
    }
    if (l.registerTimer)
        l.registerTimer(false);
    if (l.setRegistering)
        l.setRegistering(false);
    if (l.saveRemotes && !l.saveRemotes()) {
        // The save said why; roll call goes on so that nothing registered here is lost.
        if (l.setRegistering)
            l.setRegistering(true);
        if (l.startAccepting)
            (void)l.startAccepting();
        if (l.registerTimer)
            l.registerTimer(true);
        return false;
    }
    return true;
}

void winRollCall::btnClose_Action()
{
    // False also when roll call ended meanwhile and the window is gone.
    if (!endRollCall())
        return;
    m_ending = true;
    close();
}

bool winRollCall::CancelClose(bool appQuitting)
{
    (void)appQuitting;
    // Closed another way (the command bar closing, the program quitting): the same end.
    if (m_ending || m_startFailed)
        return false;
    if (!endRollCall())
        return true;
    m_ending = true;
    return false;
}

void winRollCall::Close()
{
    const Links &l = links();
    tmrBlink.setEnabled(false);
    if (winFrom)
        winFrom->show();
    if (Window *bar = l.commandBar ? l.commandBar() : nullptr; bar && CommandBarTop > -1) {
        bar->setTop(CommandBarTop);
        bar->setLeft(CommandBarLeft);
    }
    if (l.showCommandBar)
        l.showCommandBar();
    if (l.setBringToFront)
        l.setBringToFront(false);
    if (l.setRegistering)
        l.setRegistering(false);
}

void winRollCall::tmrBlink_Action()
{
    if (m_stopping)
        return;
    // A call of the window: a question asked inside the step keeps it until it returns.
    const CallGuard inCall(this);
    // Off while it runs: a lost-base question inside the step never runs it nested.
    tmrBlink.setEnabled(false);
    m_model->tmrBlink_Action();
    if (isClosed()) {
        // Roll call ended inside the step (its Close, the class's end) while the step opened
        // the vote again on a base found after a loss: the stop found no vote open yet, and
        // the vote goes with roll call now.
        if (links().stopAccepting)
            (void)links().stopAccepting();
        return;
    }
    tmrBlink.setEnabled(true);
}
