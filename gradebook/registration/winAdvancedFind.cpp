/*
 * Builds the search criteria dialog and guards what can be typed into it. The constructor creates
 * the edit fields, ties each to one key of the shared query dictionary, and hooks their key filter
 * and dictionary lookup back to the window. The criteria reach the caller through queryDict and a
 * Cancel through the static blnAdvanceClose, so the caller looks at both after the modal run. A
 * failed check in Search shows a message and leaves the dialog up. The position of a field in
 * txtQuery decides its key, its filter and its check.
 */
#include "gradebook/registration/winAdvancedFind.h"

#include "gradebook/registration/RegistrationServices.h"

#include "common/ui/modGraphics.h"
#include "common/roster/DaviderChecksum.h"
#include "common/ui/DialogUtils.h"
#include "common/ui/Resources.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

using namespace fw::ui;

namespace gradebook {

// Static, so the answer outlives the dialog: winUnregistered deletes the dialog first and reads
// the flag afterwards. Nothing in this class sets it back to false, so a caller that left it true
// would take the next Search for a Cancel.
bool winAdvancedFind::blnAdvanceClose = false;

// The order is the index into txtQuery: 0 to 2 for the average, 3 to 5 for the total, 6 and 7 for
// the remote ID. The constructor, the key filter and the checks in cmdSearch_Action use these
// positions as plain numbers, so moving a key here means changing them too.
const std::array<const char *, 8> winAdvancedFind::kKeys = {"Average", "MinAverage", "MaxAverage", "Total",
                                                            "MinTotal", "MaxTotal", "Remote", "RemoteContains"};

namespace {

constexpr int kHelpKey = 200;
const QString kTopic = QStringLiteral("Unregistered_Search");

} // namespace

// A dictionary made here for a null query can be reached only through queryDict, which is why
// winUnregistered takes that pointer back after the run. showHelp may be empty; it is tested
// before each call.
winAdvancedFind::winAdvancedFind(std::shared_ptr<fw::Dictionary> query, std::function<void(const QString &)> showHelp)
    : Window(FrameKind::MovableModal, 454, 486), queryDict(query ? std::move(query) : std::make_shared<fw::Dictionary>()),
      m_showHelp(std::move(showHelp))
{
    setTitle(QStringLiteral("Search Options"));
    setCloseBox(true);
    setResizable(false);
    setMinimizeBox(false);
    setZoomBox(false);

    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 20, 14, 100, 20);
    StaticText1->setText(QStringLiteral("Search for ..."));
    StaticText1->setBold(true);
    StaticText1->setTextFont(QStringLiteral("Trebuchet MS"));
    StaticText1->setTextSize(14);
    cmdClear = add<BevelButton>(QStringLiteral("cmdClear"), 47, 387, 78, 24);
    cmdClear->setCaption(QStringLiteral("Clear All"));

    const auto label = [this](const QString &name, const QString &text, int l, int t, int w, GroupBox *box, bool centred) {
        auto *lbl = add<Label>(name, l, t, w, 20);
        lbl->setText(text);
        if (centred)
            lbl->setAlignment(TextAlign::Center);
        lbl->setContainer(box);
    };
    // The index picks both the dictionary key and the slot in txtQuery. A limit of 0 sets no
    // length limit: field(6, ..., 12) gets the key Remote and at most 12 characters, field(3, ...,
    // 0) gets Total and no limit.
    const auto field = [this](int index, int l, int t, int w, GroupBox *box, int limit) {
        auto *f = add<DictionaryEditField>(QStringLiteral("txtQuery"), l, t, w, 22, index);
        f->DictionaryKey = QString::fromLatin1(kKeys[size_t(index)]);
        f->DictionaryDefault = QString();
        if (limit > 0)
            f->setLimitText(limit);
        f->setContainer(box);
        // The field asks the window for the dictionary instead of holding a pointer, so it follows
        // queryDict if that is replaced.
        f->sourceDictionary = [this] { return txtQuery_sourceDictionary(); };
        f->KeyDown = [this, index](const QString &key) { return txtQuery_KeyDown(index, key); };
        txtQuery[size_t(index)] = f;
    };
    GroupBox1 = add<GroupBox>(QStringLiteral("GroupBox1"), 42, 39, 392, 100);
    GroupBox1->setCaption(QStringLiteral("Points Average"));
    label(QStringLiteral("StaticText2"), QStringLiteral("Points Average ="), 50, 72, 150, GroupBox1, false);
    field(0, 200, 70, 80, GroupBox1, 5);
    label(QStringLiteral("StaticText3"), QStringLiteral("Average between"), 50, 106, 150, GroupBox1, false);
    field(1, 200, 104, 80, GroupBox1, 0);
    label(QStringLiteral("StaticText8"), QStringLiteral("to"), 285, 106, 49, GroupBox1, true);
    field(2, 342, 104, 80, GroupBox1, 0);
    GroupBox2 = add<GroupBox>(QStringLiteral("GroupBox2"), 42, 158, 392, 100);
    GroupBox2->setCaption(QStringLiteral("Points Total"));
    label(QStringLiteral("StaticText4"), QStringLiteral("Points Total ="), 54, 191, 150, GroupBox2, false);
    field(3, 204, 189, 80, GroupBox2, 0);
    label(QStringLiteral("StaticText5"), QStringLiteral("Total between"), 54, 225, 150, GroupBox2, false);
    field(4, 204, 223, 80, GroupBox2, 0);
    field(5, 342, 223, 80, GroupBox2, 0);
    label(QStringLiteral("StaticText9"), QStringLiteral("to"), 289, 225, 49, GroupBox2, true);
    GroupBox3 = add<GroupBox>(QStringLiteral("GroupBox3"), 46, 275, 388, 100);
    GroupBox3->setCaption(QStringLiteral("Remote ID"));
    label(QStringLiteral("StaticText6"), QStringLiteral("Remote ID ="), 54, 307, 150, GroupBox3, false);
    field(6, 204, 305, 113, GroupBox3, 12);
    label(QStringLiteral("StaticText7"), QStringLiteral("Remote ID Containing"), 54, 341, 150, GroupBox3, false);
    field(7, 204, 339, 113, GroupBox3, 12);
    add<Separator>(QStringLiteral("Separator1"), 0, 423, 454, 11);
    cmdSearch = add<PushButton>(QStringLiteral("cmdSearch"), 258, 448, 80, 20);
    cmdSearch->setCaption(QStringLiteral("Search"));
    cmdCancel = add<PushButton>(QStringLiteral("cmdCancel"), 354, 448, 80, 20);
    cmdCancel->setCaption(QStringLiteral("Cancel"));
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 20, 448, 22, 22);
    Canvas1->setBackdrop(Picture::named(QStringLiteral("help2_22.png")));
    Canvas1->setLocks(true, false, false, true);

    cmdClear->Action.connect(this, &winAdvancedFind::cmdClear_Action);
    cmdSearch->Action.connect(this, &winAdvancedFind::cmdSearch_Action);
    cmdCancel->Action.connect(this, &winAdvancedFind::cmdCancel_Action);
    Canvas1->MouseDown = [this](int, int) {
        if (m_showHelp)
            m_showHelp(kTopic);
        return false;
    };
    Canvas1->MouseEnter = [this] {
        Canvas1->setMouseCursor(MouseCursor::Finger);
        Canvas1->invalidate();
    };
    Canvas1->MouseExit = [this] {
        Canvas1->setMouseCursor(MouseCursor::Arrow);
        Canvas1->invalidate();
    };
}

void winAdvancedFind::Open() { modGraphics::MoveToCenter(*this); }

bool winAdvancedFind::KeyDown(const QString &key)
{
    if (!key.isEmpty() && key.at(0).unicode() == kHelpKey && m_showHelp)
        m_showHelp(kTopic);
    return false;
}

// queryDict is public and may have been reset from outside, so an empty one is made on demand and
// the result is never null. The pointer stays owned by queryDict; the fields must not delete it.
fw::Dictionary *winAdvancedFind::txtQuery_sourceDictionary()
{
    if (!queryDict)
        queryDict = std::make_shared<fw::Dictionary>();
    return queryDict.get();
}

// Returns true to swallow the key and false to let it into the field.
bool winAdvancedFind::txtQuery_KeyDown(int index, const QString &key)
{
    const int code = key.isEmpty() ? 0 : key.at(0).unicode();
    // Tab and backspace pass before any filter; otherwise the tests below would swallow them and
    // block moving on and correcting.
    if (code == 9 || code == 8)
        return false;
    // The remote ID fields take one hexadecimal digit at a time in either case: "b" becomes "B"
    // and passes, "g" is swallowed, and a space trims to nothing and is swallowed.
    if (index >= 6) {
        static const QString hex = QStringLiteral("ABCDEF1234567890");
        const QString k = fw::upper(fw::trim(key));
        return !(k.size() == 1 && hex.contains(k.at(0)));
    }
    if (code == kHelpKey) {
        if (m_showHelp)
            m_showHelp(kTopic);
        return true;
    }
    // One decimal point per number: with "3" in the field a point passes, with "3.5" it is
    // swallowed.
    if (key == QStringLiteral("."))
        return txtQuery[size_t(index)]->text().contains(QLatin1Char('.'));
    // isDigit also accepts the digits of other scripts; the limit of 128 leaves only 0 to 9.
    return !(key.size() == 1 && key.at(0).isDigit() && key.at(0).unicode() < 128);
}

// Checks run in the order remote ID, average range, total range, and the first failure ends the
// method with the dialog still open. The "containing" field is not checked, as a part of an ID
// need not be a valid ID.
void winAdvancedFind::cmdSearch_Action()
{
    const QString remoteText = txtQuery[6]->text();
    const QString trimmed = fw::trim(remoteText);
    if (!trimmed.isEmpty()) {
        // A text that fills all 12 characters is checked as it stands after trimming; a shorter
        // one is normalised first and its last 8 characters are checked. Only the check uses this
        // form: the field keeps what was typed.
        const QString candidate = remoteText.size() == 12 ? trimmed : fw::right(DaviderChecksum::normalisedRemoteID(trimmed), 8);
        if (!DaviderChecksum::isValidRemoteID(candidate)) {
            DialogUtils::MsgBox(QStringLiteral("'") + trimmed + QStringLiteral("' is not a valid clicker id."), this);
            return;
        }
    }
    // Compares by value, not as text: for 10 to 9 it returns true since 9 is less than 10,
    // although "9" sorts after "10". Two equal texts, two blank ones included, are never reversed.
    const auto reversed = [this](int from, int to) {
        const QString a = fw::trim(txtQuery[size_t(from)]->text());
        const QString b = fw::trim(txtQuery[size_t(to)]->text());
        return a != b && fw::val(b) < fw::val(a);
    };
    if (reversed(1, 2)) {
        DialogUtils::ShowMessage(QStringLiteral("Start of points average range cannot be greater than end range"),
                                 QStringLiteral("Scorva"), this, QString());
        txtQuery[1]->setFocus();
        return;
    }
    if (reversed(4, 5)) {
        DialogUtils::ShowMessage(QStringLiteral("Start of points total range cannot be greater than end range"),
                                 QStringLiteral("Scorva"), this, QString());
        txtQuery[4]->setFocus();
        return;
    }
    // Hidden, not closed: the caller still reads queryDict from the dialog and then closes it
    // itself.
    hide();
}

void winAdvancedFind::cmdCancel_Action()
{
    blnAdvanceClose = true;
    hide();
}

// The dialog stays open, and blnAdvanceClose is left alone. The loop relies on the constructor
// having filled every slot of txtQuery.
void winAdvancedFind::cmdClear_Action()
{
    for (DictionaryEditField *f : txtQuery)
        f->setText(QString());
}

} // namespace gradebook
