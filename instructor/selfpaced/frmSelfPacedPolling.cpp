/*
 * Builds and runs the modal window that gathers the settings of a self-paced test: time limit,
 * question count and answer key. The constructor lays out the controls and ties their events to
 * the methods, and Open then sets the starting state. The browse button and the path field both
 * feed fQL, the key file handed over on Start Polling. PushButton1_Action packs the controls into
 * a SelfPacedChoices for startSelfPaced: a returned text keeps the window open, an empty one
 * closes it. The stop time lives only as text, written by shortTimeText and read back by
 * stopTimeFromText at the next step.
 */
#include "instructor/selfpaced/frmSelfPacedPolling.h"

#include "common/base/Preferences.h"
#include "common/ui/DialogUtils.h"
#include "common/ui/DictionaryEditField.h"
#include "common/ui/modHelp.h"
#include "instructor/app/App.h"
#include "instructor/session/InstructorContext.h"
#include "instructor/ui/modGraphics.h"

#include "framework/core/Date.h"
#include "framework/core/Text.h"
#include "framework/ui/Controls.h"
#include "framework/ui/FileDialog.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Picture.h"
#include "framework/ui/RadioButton.h"

#include <QLocale>
#include <QTime>

using namespace fw::ui;

// The reference is to one function-local static, so assigning to it changes the format for every
// window from then on. A replacement must write a form that stopTimeFromText can read, because
// stepStopTime parses the field's own text.
std::function<QString(int, int)> &frmSelfPacedPolling::shortTimeText()
{
    static std::function<QString(int, int)> text = [](int hour, int minute) {
        // Hours, a colon and two minute digits, with AM or PM where the system's clock has them.
        const bool twelveHour = QLocale::system().timeFormat(QLocale::ShortFormat).contains(QLatin1String("ap"), Qt::CaseInsensitive);
        // In Qt the AP in the pattern turns h into a 12-hour figure: hour 0, minute 5 gives "12:05
        // AM" there and "0:05" with H.
        return QTime(hour, minute).toString(twelveHour ? QStringLiteral("h:mm AP") : QStringLiteral("H:mm"));
    };
    return text;
}

frmSelfPacedPolling::frmSelfPacedPolling(instructor::InstructorContext &context,
                                         instructor::SelfPacedStartServices services)
    : Window(FrameKind::Modal, 493, 368), context_(context), services_(std::move(services))
{
    setTitle(QStringLiteral("Self-Paced Polling Settings"));
    setResizable(false);
    auto label = [this](const char *name, int l, int t, int w, int h, const char *text, bool bold = false) {
        Label *x = add<Label>(QString::fromLatin1(name), l, t, w, h);
        x->setText(QString::fromUtf8(text));
        x->setBold(bold);
        return x;
    };
    // The field gets a function, not a pointer, so the preferences dictionary is looked up when
    // the field calls it and not while the window is being built.
    auto settingsOf = [](DictionaryEditField *f, const char *key) {
        f->DictionaryKey = QString::fromLatin1(key);
        f->sourceDictionary = [] { return &Preferences::PrefsDictionary(false); };
    };
    label("StaticText1", 25, 24, 219, 20, "Polling Settings", true);
    radioTime2 = add<RadioButton>(QStringLiteral("radioTime2"), 33, 107, 340, 20);
    radioTime2->setCaption(QStringLiteral("No time limit"));
    btnBrowse = add<PushButton>(QStringLiteral("btnBrowse"), 338, 274, 83, 22);
    btnBrowse->setCaption(QStringLiteral("Browse..."));
    btnBrowse->Action = [this] { btnBrowse_Action(); };
    radioTime1 = add<RadioButton>(QStringLiteral("radioTime1"), 33, 80, 129, 20);
    radioTime1->setCaption(QStringLiteral("Stop polling at: "));
    label("StaticText2", 234, 51, 36, 20, "hours");
    label("StaticText5", 25, 155, 219, 20, "Answer Key", true);
    radioKey[0] = add<RadioButton>(QStringLiteral("radioKey"), 33, 179, 354, 20, 0);
    radioKey[0]->setCaption(QStringLiteral("I do not have an answer key"));
    label("StaticText8", 60, 205, 140, 20, "Number of questions: ");
    radioTime0 = add<RadioButton>(QStringLiteral("radioTime0"), 33, 51, 129, 20);
    radioTime0->setCaption(QStringLiteral("Open polling for: "));
    txtSelfHours = add<DictionaryEditField>(QStringLiteral("txtSelfHours"), 172, 49, 57, 22);
    txtSelfHours->setMask(QStringLiteral("9"));
    settingsOf(txtSelfHours, "SelfPacedHours");
    txtSelfMinutes = add<DictionaryEditField>(QStringLiteral("txtSelfMinutes"), 276, 49, 57, 22);
    txtSelfMinutes->setMask(QStringLiteral("99"));
    settingsOf(txtSelfMinutes, "SelfPacedMinutes");
    label("StaticText3", 338, 51, 85, 20, "minutes");
    UpDownArrows1 = add<UpDownArrows>(QStringLiteral("UpDownArrows1"), 241, 77, 13, 23);
    UpDownArrows1->Up = [this] { UpDownArrows1_Up(); };
    UpDownArrows1->Down = [this] { UpDownArrows1_Down(); };
    txtSelfStopAt = add<DictionaryEditField>(QStringLiteral("txtSelfStopAt"), 162, 78, 73, 22);
    settingsOf(txtSelfStopAt, "SelfPacedTimeToStop");
    // The stop time changes only by the arrows.
    txtSelfStopAt->setReadOnly(true);
    txtNumQuestions = add<TextField>(QStringLiteral("txtNumQuestions"), 205, 203, 39, 22);
    txtNumQuestions->setMask(QStringLiteral("99"));
    // Entering a count implies the choice it belongs to, so the "no answer key" option is switched
    // on with it.
    txtNumQuestions->TextChange = [this] { radioKey[0]->setValue(true); };
    PushButton1 = add<PushButton>(QStringLiteral("PushButton1"), 295, 326, 105, 22);
    PushButton1->setCaption(QStringLiteral("Start Polling"));
    PushButton1->setDefault(true);
    PushButton1->Action = [this] { PushButton1_Action(); };
    radioKey[1] = add<RadioButton>(QStringLiteral("radioKey"), 34, 250, 340, 20, 1);
    radioKey[1]->setCaption(QStringLiteral("I have an answer key"));
    txtFile = add<DictionaryEditField>(QStringLiteral("txtFile"), 61, 276, 267, 22);
    txtFile->setText(QStringLiteral("[Select your answer key]"));
    settingsOf(txtFile, "");
    // Attached after the placeholder text is set, so that text cannot reach txtFile_TextChange and
    // be taken for a path.
    txtFile->TextChange = [this] { txtFile_TextChange(); };
    Label *note = label("StaticText9", 60, 227, 327, 13, "The number of questions on the \"test\" you are distributing.");
    note->setTextColor(QColor(0x80, 0x80, 0x80));
    note->setTextSize(10);
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 14, 334, 23, 24);
    Canvas1->setBackdrop(Picture::named(QStringLiteral("helpIcon.png")));
    Canvas1->setAcceptFocus(true);
    Canvas1->setHelpTag(QStringLiteral("Help"));
    Canvas1->MouseDown = [](int, int) {
        modHelp::showHelp(QStringLiteral("SPPSettings"));
        return false;
    };
    Canvas1->KeyDown = [](const QString &key) {
        // Code 32 is the space bar, which opens the same help page as a click. The empty check
        // must come first because at(0) needs a character.
        if (!key.isEmpty() && key.at(0).unicode() == 32)
            modHelp::showHelp(QStringLiteral("SPPSettings"));
        return false;
    };
    btnCancel = add<PushButton>(QStringLiteral("btnCancel"), 407, 326, 67, 22);
    btnCancel->setCaption(QStringLiteral("Cancel"));
    btnCancel->Action = [this] { btnCancel_Action(); };

    // Two groups on one window: the time limit and the answer key.
    for (RadioButton *b : {radioTime0, radioTime1, radioTime2})
        b->setGroupName(QStringLiteral("time"));
    for (RadioButton *b : radioKey)
        b->setGroupName(QStringLiteral("key"));
    // Open moves the time choice on to "No time limit"; the answer key choice set below is left as
    // it is.
    radioTime0->setValue(true);
    radioKey[0]->setValue(true);
}

void frmSelfPacedPolling::Open()
{
    const fw::Date now = fw::Date::now();
    // The field starts at the current time, which is the point the arrows step from.
    txtSelfStopAt->setText(shortTimeText()(now.hour(), now.minute()));
    radioTime2->setValue(true);
    if (App::instance().blnDisplayedOnSecondScreen) {
        setLeft(modGraphics::getDynamicLeft(*this, false));
        setTop(modGraphics::getDynamicTop(*this, false));
    } else {
        modGraphics::MoveToCenter(*this);
    }
    // Forgets a file picked earlier, so Start Polling cannot hand over a key that was not chosen
    // since.
    fQL.reset();
}

// Switches the three buttons as one, so that none can be pressed while startSelfPaced is at work.
void frmSelfPacedPolling::setButtonsEnabled(bool on)
{
    for (PushButton *b : {PushButton1, btnCancel, btnBrowse})
        b->setEnabled(on);
}

void frmSelfPacedPolling::PushButton1_Action()
{
    instructor::SelfPacedChoices c;
    // Unset is reached only when neither key option is on. The time choice below has no such case:
    // whatever is not the first or second option counts as no limit.
    c.key = radioKey[1]->value() ? instructor::SelfPacedChoices::Key::Have
            : radioKey[0]->value() ? instructor::SelfPacedChoices::Key::None
                                   : instructor::SelfPacedChoices::Key::Unset;
    c.numQuestions = txtNumQuestions->text();
    c.time = radioTime0->value()   ? instructor::SelfPacedChoices::Time::For
             : radioTime1->value() ? instructor::SelfPacedChoices::Time::StopAt
                                   : instructor::SelfPacedChoices::Time::NoLimit;
    c.hours = txtSelfHours->text();
    c.minutes = txtSelfMinutes->text();
    c.stopAt = txtSelfStopAt->text();
    // Empty when no existing file has been named; the choices are passed on as they stand, and
    // startSelfPaced decides whether to refuse them.
    c.file = fQL;
    setButtonsEnabled(false);
    const QString refusal = instructor::startSelfPaced(context_, c, services_);
    // Restored before the refusal is shown, so the user can correct the settings and press Start
    // Polling again.
    setButtonsEnabled(true);
    if (!refusal.isEmpty()) {
        DialogUtils::ShowMessage(refusal, QStringLiteral("Vottle"), this, QString());
        return;
    }
    txtFile->setText(QString());
    close();
}

void frmSelfPacedPolling::btnCancel_Action()
{
    txtFile->setText(QString());
    close();
}

void frmSelfPacedPolling::btnBrowse_Action()
{
    OpenFileDialog dialog;
    dialog.title = QStringLiteral("Select Answer Key");
    dialog.promptText = QStringLiteral("Select answer key");
    dialog.initialFolder = App::instance().RootFolder;
    dialog.filter = {{QStringLiteral("Answer Key"), QStringLiteral("spp")}};
    // Within this window: hiding it would end its own modal run.
    const fw::FolderItem chosen = dialog.showModalWithin(this);
    // Without a usable choice the path, fQL and the selected option all stay as they were.
    if (chosen.isNull() || !chosen.exists())
        return;
    txtFile->setText(chosen.absolutePath());
    // Assigned after the text, so the chosen file is what remains even if setting the text has run
    // txtFile_TextChange.
    fQL = chosen;
    radioKey[1]->setValue(true);
}

// Keeps fQL in step with the typed path: it holds a file only while the trimmed text names an
// existing one that is not a folder. A half-typed path therefore empties it, and completing the
// path fills it again. The answer key option is selected whatever the text is.
void frmSelfPacedPolling::txtFile_TextChange()
{
    radioKey[1]->setValue(true);
    const fw::FolderItem file(fw::trim(txtFile->text()));
    if (!fw::trim(txtFile->text()).isEmpty() && file.exists() && !file.isFolder())
        fQL = file;
    else
        fQL.reset();
}

void frmSelfPacedPolling::stepStopTime(int minutes)
{
    const fw::Date now = fw::Date::now();
    auto [hour, minute] = instructor::stopTimeFromText(txtSelfStopAt->text());
    // The step stays within today: past midnight it comes round to the day's start.
    int total = (hour * 60 + minute + minutes) % (24 * 60);
    // The remainder keeps the sign in C++: one minute down from 0:00 gives -1, which becomes 1439,
    // or 23:59. Upwards, 23:59 gives 1440 and the remainder alone makes it 0:00.
    if (total < 0)
        total += 24 * 60;
    // Starting from a copy of now keeps today's date and the current seconds, so the difference
    // tested below is in whole minutes. At 14:20 a step to 17:20 differs by exactly 10800 seconds
    // and is allowed; 17:21 gives 10860 and is dropped. A time wrapped to the day's start lies
    // before now and passes.
    fw::Date stop = now;
    stop.setHour(total / 60);
    stop.setMinute(total % 60);
    // Up goes at most three hours beyond now; down has no limit (Start Polling checks it).
    if (minutes > 0 && stop.totalSeconds() - now.totalSeconds() > 10800)
        return;
    txtSelfStopAt->setText(shortTimeText()(stop.hour(), stop.minute()));
}

void frmSelfPacedPolling::UpDownArrows1_Up() { stepStopTime(1); }
void frmSelfPacedPolling::UpDownArrows1_Down() { stepStopTime(-1); }
