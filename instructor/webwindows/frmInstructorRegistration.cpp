#include "instructor/webwindows/frmInstructorRegistration.h"
#include "instructor/webwindows/winInstructorCourses.h"

#include "common/base/Preferences.h"
#include "common/ui/DialogUtils.h"
#include "common/web/HtmlText.h"
#include "common/web/WebVotingConfig.h"
#include "framework/core/Text.h"

#include <QFileInfo>
#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/Panels.h"
#include "framework/ui/RadioButton.h"
#include "instructor/app/App.h"
#include "instructor/app/MenuBar1.h"
#include "instructor/ui/modGraphics.h"
#include "common/ui/modHelp.h"
#include "framework/ui/Picture.h"
#include "instructor/web/Registration.h"
#include "instructor/web/WebClient.h"

using namespace fw::ui;
namespace mg = modGeneralFunctions;

namespace {

std::optional<fw::xml::Document> readDocument(const QString &text)
{
    if (fw::trim(text).isEmpty())
        return std::nullopt;
    return web::WebVotingConfig::parse(fw::trim(text).toUtf8());
}

// A school's name as the service lists it: trimmed, then its escapes decoded.
QString universityName(const fw::xml::Node &university)
{
    return mg::HtmlDecode(fw::trim(university.attribute(QStringLiteral("UnivName"))));
}

} // namespace

frmInstructorRegistration::frmInstructorRegistration() : Window(FrameKind::Document, 566, 579 + MenuBar::barHeight())
{
    setTitle(QStringLiteral("Vottle GO Settings"));
    setResizable(false);
    setZoomBox(false);
    const int y = MenuBar::barHeight();
    const auto label = [&](const char *name, const char *text, int l, int t, int w, bool bold = false) {
        Label *lb = add<Label>(QString::fromLatin1(name), l, y + t, w, 20);
        lb->setText(QString::fromUtf8(text));
        lb->setBold(bold);
        return lb;
    };
    const auto field = [&](const char *name, int l, int t, int w) { return add<TextField>(QString::fromLatin1(name), l, y + t, w, 22); };
    label("StaticText15", "Register your course for Vottle GO", 20, 14, 477, true);
    label("StaticText2", "Your Email Address:", 21, 47, 132);
    txtEmailID = field("txtEmailID", 209, 46, 330);
    label("StaticText14", "Confirm Email Address:", 21, 80, 156);
    txtConfirmEmail = field("txtConfirmEmail", 209, 79, 330);
    label("StaticText1", "Create Password:", 21, 113, 117);
    txtPwd = field("txtPwd", 209, 112, 330);
    txtPwd->setPassword(true);
    label("StaticText16", "Confirm Password:", 21, 148, 143);
    txtConfirmPwd = field("txtConfirmPwd", 209, 147, 330);
    txtConfirmPwd->setPassword(true);
    label("StaticText4", "First Name:", 21, 182, 78);
    txtFirstName = field("txtFirstName", 209, 181, 330);
    label("StaticText5", "Middle Initial:", 21, 216, 100);
    txtMiddleName = field("txtMiddleName", 209, 215, 55);
    txtMiddleName->setLimitText(1);
    label("StaticText3", "Last Name:", 21, 246, 78);
    txtLastName = field("txtLastName", 209, 245, 330);
    add<Separator>(QStringLiteral("Separator1"), 21, y + 278, 524, 15);
    label("StaticText7", "Your School's ZIP/Postal Code:", 21, 300, 230);
    txtZipCode = field("txtZipCode", 256, 299, 80);
    cmdGetUniv = add<BevelButton>(QStringLiteral("cmdGetUniv"), 348, y + 298, 65, 22);
    cmdGetUniv->setCaption(QStringLiteral("Lookup"));
    cmdGetUniv->setHelpTag(QStringLiteral("Click here to fetch the universities registered to your univiersity's ZIP/Postal Code.\r\r"
                                          "Note: There are chances that the university you are searching for or you teach might not "
                                          "exist in the drop down below , Please contact support in this case."));
    label("StaticText6", "School Name:", 21, 335, 117);
    cmbUnivName = add<PopupMenuControl>(QStringLiteral("cmbUnivName"), 208, y + 334, 337, 20);
    add<Separator>(QStringLiteral("Separator2"), 21, y + 362, 524, 15);
    label("StaticText17", "Vottle GO participation in this course", 21, 389, 318, true);
    rdbAllowed = add<RadioButton>(QStringLiteral("rdbAllowed"), 59, y + 421, 79, 20);
    rdbAllowed->setCaption(QStringLiteral("Allowed"));
    rdbNotAllowed = add<RadioButton>(QStringLiteral("rdbNotAllowed"), 289, y + 421, 108, 20);
    rdbNotAllowed->setCaption(QStringLiteral("Not Allowed"));
    Label *note1 = add<Label>(QStringLiteral("StaticText19"), 80, y + 442, 171, 24);
    note1->setMultiline(true);
    note1->setTextSize(10);
    note1->setText(QStringLiteral("Verify that your classroom meets the Wi-Fi requirements."));
    Label *note2 = add<Label>(QStringLiteral("StaticText20"), 310, y + 442, 228, 24);
    note2->setMultiline(true);
    note2->setTextSize(10);
    note2->setText(QStringLiteral("Students using Vottle GO will not see this course in their list of available courses. "));
    label("StaticText18", "View and manage your other Vottle GO courses:", 49, 487, 324);
    cmdEdit = add<BevelButton>(QStringLiteral("cmdEdit"), 373, y + 487, 124, 22);
    cmdEdit->setCaption(QStringLiteral("Manage Courses"));
    add<Separator>(QStringLiteral("Separator3"), 1, y + 515, 565, 15);
    Canvas *help = add<Canvas>(QStringLiteral("Canvas3"), 21, y + 539, 23, 24);
    help->setBackdrop(Picture::named(QStringLiteral("helpIcon.png")));
    help->MouseDown = [](int, int) {
        modHelp::showHelp(QStringLiteral("frmInstructorRegistration"));
        return false;
    };
    onMenu(QStringLiteral("mnuVottleHelp"), [] {
        modHelp::showHelp(QStringLiteral("frmInstructorRegistration"));
        return true;
    });
    cmdSyncData = add<PushButton>(QStringLiteral("cmdSyncData"), 373, y + 542, 80, 20);
    cmdSyncData->setCaption(QStringLiteral("Submit"));
    cmdSyncData->setDefault(true);
    cmdCancel = add<PushButton>(QStringLiteral("cmdCancel"), 465, y + 542, 80, 20);
    cmdCancel->setCaption(QStringLiteral("Cancel"));
    cmdCancel->setCancel(true);

    cmdSyncData->Action = [this] { cmdSyncData_Action(); };
    cmdCancel->Action = [this] { handle_CancelEvent(); };
    cmdGetUniv->Action = [this] { cmdGetUniv_Action(); };
    cmbUnivName->KeyDown = [this](const QString &key) { return cmbUnivName_KeyDown(key); };
    cmdEdit->Action = [this] { cmdEdit_Action(); };
    MenuBar1::instance().attach(this);
}

void frmInstructorRegistration::message(const QString &text, const QString &explanation)
{
    DialogUtils::ShowMessage(text, QStringLiteral("Vottle"), this, explanation);
}

void frmInstructorRegistration::Open()
{
    mg::WebClient *c = mg::client();
    if (c) {
        txtEmailID->setText(c->config().FetchUserName());
        // Asked for when this computer keeps none (Cancel leaves the field empty).
        txtPwd->setText(c->password(true));
    }
    if (!fw::trim(txtPwd->text()).isEmpty())
        txtConfirmPwd->setText(txtPwd->text());
    if (!fw::trim(txtEmailID->text()).isEmpty() && !fw::trim(txtPwd->text()).isEmpty()) {
        if (const auto details = mg::FetchInstructorCourseDetails(txtEmailID->text(), txtPwd->text())) {
            FillCourseDetails(*details);
            txtConfirmEmail->setText(txtEmailID->text());
        } else {
            for (TextField *f : {txtZipCode, txtFirstName, txtMiddleName, txtLastName, txtConfirmEmail})
                f->setText(QString());
        }
    }
    modGraphics::MoveToCenter(*this);
    const auto info = readDocument(mg::strInstructorCourseInformation);
    cmdEdit->setEnabled(info && info->root() && info->root()->elementCount() > 0);
}

void frmInstructorRegistration::FillCourseDetails(const QString &details)
{
    mg::strInstructorCourseInformation = fw::trim(details);
    const auto doc = readDocument(details);
    const auto header = doc && doc->root() ? doc->root()->elementAt(0) : nullptr;
    if (!header)
        return;
    txtFirstName->setText(fw::trim(header->attribute(QStringLiteral("FirstName"))));
    txtMiddleName->setText(fw::trim(header->attribute(QStringLiteral("MiddleName"))));
    txtLastName->setText(fw::trim(header->attribute(QStringLiteral("LastName"))));
    const QString current = fw::upper(fw::trim(App::instance().strCurrentCourseName));
    for (const auto &course : header->elements()) {
        if (fw::upper(fw::trim(course->attribute(QStringLiteral("CourseName")))) != current)
            continue;
        txtZipCode->setText(fw::trim(course->attribute(QStringLiteral("Zip"))));
        if (fw::trim(txtZipCode->text()).isEmpty())
            return;
        fillUniversities(mg::FetchUniv(fw::trim(txtZipCode->text())), course->attribute(QStringLiteral("UnivName")));
        return;
    }
}

bool frmInstructorRegistration::fillUniversities(const QString &answer, const QString &select)
{
    const auto doc = readDocument(answer);
    if (!doc || !doc->root())
        return false;
    const auto root = doc->root();
    if (root->hasAttribute(QStringLiteral("Status"))) {
        message(QStringLiteral("Error fetching data from server the below error message was returned"),
                fw::trim(root->attribute(QStringLiteral("Message"))));
        return false;
    }
    cmbUnivName->deleteAllRows();
    const QString wanted = fw::upper(fw::trim(mg::HtmlDecode(select)));
    for (const auto &u : root->elements()) {
        const QString name = universityName(*u);
        cmbUnivName->addRow(name);
        if (!wanted.isEmpty() && fw::upper(fw::trim(name)) == wanted)
            cmbUnivName->setListIndex(cmbUnivName->listCount() - 1);
    }
    return root->elementCount() > 0;
}

void frmInstructorRegistration::cmdGetUniv_Action()
{
    const QString zip = txtZipCode->text(); // sent as typed
    cmbUnivName->deleteAllRows();
    if (fw::trim(zip).isEmpty()) {
        message(QStringLiteral("Institution ZIP/Postal Code cannot be blank"),
                QStringLiteral("Please enter your Institution ZIP/Postal Code to select the university name"));
        txtZipCode->setFocus();
        return;
    }
    if (!mg::pingServer()) {
        DialogUtils::ShowMessage(QStringLiteral("Vottle GO Network Connection Error"), QString(), this,
                                 QStringLiteral("There was an error connecting to the network. Check your connection and try again."));
        handle_CancelEvent();
        return;
    }
    const QString reply = mg::FetchUniv(zip);
    const auto doc = readDocument(reply);
    if (!doc || !doc->root()) {
        // A blank reply; one that is no XML document is told the same way.
        message(QStringLiteral("Invalid Institution ZIP/Postal Code"),
                QStringLiteral("Please check the Institution ZIP/Postal Code entered; or contact support if you feel "
                               "the information is correct but does not exist in the database."));
        return;
    }
    const auto root = doc->root();
    if (root->hasAttribute(QStringLiteral("Status"))) {
        message(QStringLiteral("Error fetching data from server the below error message was returned"),
                fw::trim(root->attribute(QStringLiteral("Message"))));
        return;
    }
    cmbUnivName->addRow(QStringLiteral("<Select University Name>"));
    for (const auto &u : root->elements())
        cmbUnivName->addRow(universityName(*u));
    cmbUnivName->setListIndex(0);
}

bool frmInstructorRegistration::cmbUnivName_KeyDown(const QString &key)
{
    // Typed letters never change the chosen school; Tab, Return and the up and down arrows
    // work as usual.
    const ushort code = key.isEmpty() ? 0 : key.at(0).unicode();
    return !(code == 9 || code == 13 || code == 30 || code == 31);
}

void frmInstructorRegistration::cmdSyncData_Action()
{
    mg::RegistrationForm form;
    form.firstName = txtFirstName->text();
    form.middleName = txtMiddleName->text();
    form.lastName = txtLastName->text();
    form.univName = cmbUnivName->text();
    form.zip = txtZipCode->text();
    form.email = txtEmailID->text();
    form.confirmEmail = txtConfirmEmail->text();
    form.password = txtPwd->text();
    form.confirmPassword = txtConfirmPwd->text();
    form.allowed = rdbAllowed->value();
    form.savePassword = true;
    mg::SubmitHooks hooks;
    hooks.ping = [] { return mg::pingServer(); };
    // The open course's settings follow only when they are this course's: the switch of the
    // course registered is never written into another course.
    hooks.saveCourseSettings = [this](bool on) {
        const fw::FolderItem open = Preferences::PrefsFile();
        if (open.isNull() || ConfigFile.isNull()
            || QFileInfo(open.path()).canonicalFilePath() != QFileInfo(ConfigFile.path()).canonicalFilePath())
            return;
        Preferences::PrefsSetValue(QStringLiteral("EnableWebVoting"), fw::Variant(on ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
        Preferences::PrefsSetValue(QStringLiteral("EnableRemoteVoting"), fw::Variant(QStringLiteral("FALSE")));
        Preferences::PrefsSave();
        Preferences::PrefsRevert();
    };
    const mg::SubmitResult r = mg::submitRegistration(form, App::instance().strCurrentCourseName, ConfigFile, hooks);
    if (!fw::trim(txtEmailID->text()).isEmpty())
        txtEmailID->setText(fw::lower(txtEmailID->text()));
    if (!fw::trim(txtConfirmEmail->text()).isEmpty())
        txtConfirmEmail->setText(fw::lower(txtConfirmEmail->text()));
    switch (r.kind) {
    case mg::SubmitResult::Kind::FormFault: {
        message(r.fault.message, r.fault.explanation);
        if (Control *c = control(r.fault.focus))
            c->setFocus();
        return;
    }
    case mg::SubmitResult::Kind::Unreachable:
        DialogUtils::ShowMessage(r.message, QString(), this, r.explanation);
        handle_CancelEvent();
        return;
    case mg::SubmitResult::Kind::Refused: return;
    case mg::SubmitResult::Kind::Done:
        message(r.message, r.explanation);
        close();
        return;
    }
}

void frmInstructorRegistration::cmdEdit_Action()
{
    const auto info = readDocument(mg::strInstructorCourseInformation);
    const auto header = info && info->root() ? info->root()->elementAt(0) : nullptr;
    const QString current = fw::upper(fw::trim(App::instance().strCurrentCourseName));
    bool other = false;
    if (header)
        for (const auto &course : header->elements())
            if (fw::upper(fw::trim(course->attribute(QStringLiteral("CourseName")))) != current) {
                other = true;
                break;
            }
    if (!other) {
        DialogUtils::ShowMessage(QStringLiteral("No other courses enabled for Vottle GO."), QStringLiteral("Vottle"), this, QString());
        return;
    }
    auto courses = Window::create<winInstructorCourses>();
    courses->showModal();
}

void frmInstructorRegistration::handle_CancelEvent() { close(); }
