/*
 * Leads from a zip code to a university to a course, each step filling the next control from the
 * XML that the web client fetches. Join leaves its result in three globals, gSatInstCode,
 * blnPlayAsSat and gSatCourseName, and Cancel clears the same three. On opening, GetData() replays
 * the saved choices by pushing the window's own buttons, with IsOpening set so that a lookup
 * without result stays quiet. PutData() stores the choices when Join succeeds.
 */
#include "instructor/webwindows/winJoin.h"

#include "common/ui/DialogUtils.h"
#include "common/web/HtmlText.h"
#include "common/web/WebVotingConfig.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "instructor/web/WebClient.h"

using namespace fw::ui;
namespace mg = modGeneralFunctions;

namespace {

// Blank text gives nullopt without reaching the parser. Callers test the document and then its
// root before they walk it.
std::optional<fw::xml::Document> readDocument(const QString &text)
{
    if (fw::trim(text).isEmpty())
        return std::nullopt;
    return web::WebVotingConfig::parse(fw::trim(text).toUtf8());
}

// Decodes exactly one level: "A &amp; B" becomes "A & B", and text escaped twice would still show
// one escape.
QString plain(const QString &escaped) { return mg::HtmlDecode(fw::trim(escaped)); }

} // namespace

winJoin::winJoin() : Window(FrameKind::Document, 440, 352)
{
    setTitle(QStringLiteral("Join a host course"));
    setResizable(false);
    setZoomBox(false);
    setBackColor(QColor(255, 255, 255));
    setHasBackColor(true);
    add<Label>(QStringLiteral("StaticText1"), 20, 13, 62, 20)->setText(QStringLiteral("Zip Code"));
    txtZipCode = add<TextField>(QStringLiteral("txtZipCode"), 132, 12, 137, 22);
    cmdLookUp = add<PushButton>(QStringLiteral("cmdLookUp"), 281, 12, 80, 20);
    cmdLookUp->setCaption(QStringLiteral("Lookup"));
    popUnivName = add<PopupMenuControl>(QStringLiteral("popUnivName"), 132, 45, 288, 20);
    cmdCourseList = add<PushButton>(QStringLiteral("cmdCourseList"), 318, 73, 102, 20);
    cmdCourseList->setCaption(QStringLiteral("Course List"));
    lstCourseList = add<ListBox>(QStringLiteral("lstCourseList"), 21, 128, 399, 179);
    cmdJoin = add<PushButton>(QStringLiteral("cmdJoin"), 340, 315, 80, 20);
    cmdJoin->setCaption(QStringLiteral("Join"));
    cmdCancel = add<PushButton>(QStringLiteral("cmdCancel"), 242, 315, 80, 20);
    cmdCancel->setCaption(QStringLiteral("Cancel"));
    cmdCancel->setDefault(true);
    add<Label>(QStringLiteral("StaticText2"), 20, 46, 100, 20)->setText(QStringLiteral("University Name"));
    add<Label>(QStringLiteral("StaticText3"), 20, 110, 152, 17)->setText(QStringLiteral("Choose your host course:"));
    chkSave = add<CheckBox>(QStringLiteral("chkSave"), 20, 312, 112, 20);
    chkSave->setCaption(QStringLiteral("Save settings"));
    chkSave->setValue(true);
    add<Separator>(QStringLiteral("Separator1"), 21, 100, 399, 9);

    cmdLookUp->Action = [this] { cmdLookUp_Action(); };
    cmdCourseList->Action = [this] { cmdCourseList_Action(); };
    cmdJoin->Action = [this] { cmdJoin_Action(); };
    cmdCancel->Action = [this] { cmdCancel_Action(); };
}

void winJoin::Open()
{
    // The flag must cover the whole of GetData(), since that pushes Lookup: a saved zip code that
    // no longer finds a university would otherwise raise a message box while the window opens.
    IsOpening = true;
    GetData();
    IsOpening = false;
}

void winJoin::cmdLookUp_Action()
{
    // Both lists go before the checks, because the courses belong to a university of the previous
    // search. A failed lookup thus leaves nothing old to join.
    popUnivName->deleteAllRows();
    lstCourseList->deleteAllRows();
    const QString zip = fw::trim(txtZipCode->text());
    if (zip.isEmpty()) {
        if (!IsOpening)
            DialogUtils::MsgBox(QStringLiteral("Please enter a zip code."), this);
        return;
    }
    const auto doc = readDocument(mg::FetchUniv(zip));
    if (!doc || !doc->root() || doc->root()->elementCount() == 0) {
        if (!IsOpening)
            DialogUtils::MsgBox(QStringLiteral("No universities found matching the zipcode."), this);
        return;
    }
    for (const auto &u : doc->root()->elements())
        popUnivName->addRow(plain(u->attribute(QStringLiteral("UnivName"))));
    // The first university is selected at once, so Course List has a name to send and Join passes
    // its university check.
    if (popUnivName->listCount() > 0)
        popUnivName->setListIndex(0);
}

void winJoin::cmdCourseList_Action()
{
    const QString zip = fw::trim(txtZipCode->text());
    if (zip.isEmpty()) {
        DialogUtils::MsgBox(QStringLiteral("Please enter a valid Institution ZIP/Postal Code"), this);
        return;
    }
    lstCourseList->deleteAllRows();
    // The university goes back as the service wrote it: its name escaped once.
    const auto doc = readDocument(mg::FetchCourseForUniv(zip, mg::HtmlEncode(fw::trim(popUnivName->text()))));
    bool any = false;
    if (doc && doc->root()) {
        // The answer has two levels: each outer element is an instructor and its children are that
        // instructor's courses. A row reads "Course   (First Last)", and cmdJoin_Action() relies
        // on those three spaces and the bracket to take the name apart again.
        for (const auto &inst : doc->root()->elements()) {
            for (const auto &course : inst->elements()) {
                lstCourseList->addRow(plain(course->attribute(QStringLiteral("CourseName"))) + QStringLiteral("   (")
                                      + fw::trim(inst->attribute(QStringLiteral("FirstName"))) + QLatin1Char(' ')
                                      + fw::trim(inst->attribute(QStringLiteral("LastName"))) + QLatin1Char(')'));
                // The tag holds the instructor's Id, so several courses of one instructor share a
                // value. addRow() has just appended the row, hence the index listCount() - 1.
                lstCourseList->setCellTag(lstCourseList->listCount() - 1, 0, fw::trim(inst->attribute(QStringLiteral("Id"))));
                any = true;
            }
        }
    }
    // This row gets no tag, which is how Join tells it from a real course.
    if (!any)
        lstCourseList->addRow(QStringLiteral("No Courses Found"));
}

void winJoin::cmdJoin_Action()
{
    if (fw::trim(txtZipCode->text()).isEmpty()) {
        DialogUtils::ShowMessage(QStringLiteral("Invalid Institution ZIP/Postal Code"), QString(), this,
                                 QStringLiteral("Institution ZIP/Postal Code cannot be blank please enter a valid zip code"));
        txtZipCode->setFocus();
        return;
    }
    if (popUnivName->listIndex() < 0) {
        DialogUtils::ShowMessage(QStringLiteral("Invalid University Name"), QString(), this,
                                 QStringLiteral("Please select a university name from the drop down menu option(s)."));
        popUnivName->setFocus();
        return;
    }
    // A missing selection and the untagged "No Courses Found" row are refused alike. cellTag() is
    // asked only for a real row.
    const int row = lstCourseList->listIndex();
    const std::any tag = row >= 0 ? lstCourseList->cellTag(row, 0) : std::any();
    if (row < 0 || !tag.has_value()) {
        DialogUtils::ShowMessage(QStringLiteral("Invalid Course"), QString(), this, QStringLiteral("Please select a course from the list"));
        lstCourseList->setFocus();
        return;
    }
    // The pointer form of any_cast gives null for a tag of another type instead of throwing; the
    // code is then left empty.
    const QString *code = std::any_cast<QString>(&tag);
    mg::gSatInstCode = code ? *code : QString();
    mg::blnPlayAsSat = true;
    const QString text = lstCourseList->list(row);
    // The course's own name, as the service knows it: the text before the instructor's
    // "   (" (a course name may hold "(" itself).
    const qsizetype cut = text.lastIndexOf(QStringLiteral("   ("));
    // "Bio (Lab)   (Ann Lee)" is cut at 9 and gives "Bio (Lab)". Searching from the end finds the
    // instructor's bracket; text without the separator is kept whole.
    mg::gSatCourseName = fw::trim(cut >= 0 ? text.left(cut) : text);
    // PutData() reads the controls, so it runs while the window is still open. The checks above
    // ensure that the row index it saves is not negative.
    PutData();
    close();
}

// Undoes an earlier Join as well: the station is no longer marked as a satellite, and no code or
// course name stays behind.
void winJoin::cmdCancel_Action()
{
    mg::gSatInstCode.clear();
    mg::blnPlayAsSat = false;
    mg::gSatCourseName.clear();
    close();
}

void winJoin::GetData()
{
    mg::WebClient *c = mg::client();
    if (!c)
        return;
    const QString zip = c->config().FetchSavedSatZipCode();
    const QString univ = c->config().FetchSatUnivName();
    const QString index = c->config().FetchSatLastIndex();
    // Both values are needed to replay the choice, the zip code for the lookup and the name to
    // find the university in its result. The row index may be missing.
    if (fw::trim(zip).isEmpty() || fw::trim(univ).isEmpty())
        return;
    txtZipCode->setText(fw::trim(zip));
    // The popup is searched right after this, so push() has to have run the lookup by the time it
    // returns.
    cmdLookUp->push();
    int found = -1;
    // The university is matched by name, ignoring case and outer spaces, because its position may
    // differ in a new answer. The first match ends the loop.
    for (int i = 0; i < popUnivName->listCount() && found < 0; ++i)
        if (fw::lower(fw::trim(popUnivName->list(i))) == fw::lower(fw::trim(univ)))
            found = i;
    // Without a match the university that the lookup selected stays, and no courses are fetched.
    if (found < 0)
        return;
    popUnivName->setListIndex(found);
    cmdCourseList->push();
    if (!fw::trim(index).isEmpty()) {
        // The list was fetched anew and may be shorter than when the index was saved: a saved 7 in
        // a list of 5 rows becomes -1, no selection.
        const int n = static_cast<int>(fw::val(fw::trim(index)));
        lstCourseList->setListIndex(n >= 0 && n < lstCourseList->listCount() ? n : -1);
    }
    chkSave->setValue(true);
    lstCourseList->setFocus();
}

void winJoin::PutData()
{
    mg::WebClient *c = mg::client();
    if (!c)
        return;
    c->config().SaveSatUnivName(fw::trim(popUnivName->text()));
    c->config().SaveSatZipCode(fw::trim(txtZipCode->text()));
    c->config().SaveSatLastIndex(QString::number(lstCourseList->listIndex()));
}
