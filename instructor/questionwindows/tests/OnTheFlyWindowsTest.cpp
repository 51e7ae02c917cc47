// The question-on-the-fly editor, its Display into the question viewer, the viewer's place in
// the course settings, and the demographics editor dialog.
#include "instructor/questionwindows/frmQuestionOnTheFly.h"
#include "instructor/questionwindows/frmQuestionViewer.h"
#include "instructor/questionwindows/winQuestion.h"
#include "instructor/questions/DemographicPool.h"

#include "framework/ui/ModalHook.h"
#include "framework/ui/Screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QHash>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// With SETTINGS_SNAPSHOT_DIR set (the Xvfb run), a picture of the window.
void snapshot(fw::ui::Window &w, const char *name)
{
    const QByteArray folder = qgetenv("SETTINGS_SNAPSHOT_DIR");
    if (folder.isEmpty())
        return;
    w.show();
    fw::ui::doEvents(50);
    w.widget()->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
}

class OnTheFlyTest : public ::testing::Test
{
protected:
    QHash<QString, QString> settings;
    QStringList saved;
    QPointer<frmQuestionViewer> held;
    QStringList alerts;
    QString pollKind;

    void SetUp() override
    {
        fw::ui::setScreensOverride(std::vector<fw::ui::ScreenInfo>{{0, 0, 1280, 800, 0, 0, 1280, 777}});
        frmQuestionViewer::Services &v = frmQuestionViewer::sharedServices();
        v = {};
        v.setting = [this](const QString &key, const QString &fallback) { return settings.value(key, fallback); };
        v.saveSetting = [this](const QString &key, int value) {
            settings[key] = QString::number(value);
            saved << key + "=" + QString::number(value);
        };
        v.setPollKind = [this](const QString &button, const QString &voteType) { pollKind = button + "/" + voteType; };
        frmQuestionOnTheFly::Services &f = frmQuestionOnTheFly::services();
        f = {};
        f.heldViewer = [this] { return held.data(); };
        f.holdViewer = [this](frmQuestionViewer *viewer) { held = viewer; };
        f.pollIndex = [] { return 2; };
        f.alert = [this](const QString &message) { alerts << message; };
    }
    void TearDown() override
    {
        if (held)
            held->close();
        fw::ui::doEvents(0);
        // A closed viewer deletes itself later: gone now, before an event of the window system
        // (a resize on a real display) reaches its services, which hold this fixture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(held.isNull());
        frmQuestionViewer::sharedServices() = {};
        frmQuestionOnTheFly::services() = {};
        fw::ui::setScreensOverride(std::nullopt);
    }
};

TEST_F(OnTheFlyTest, EditorLaysItselfOutForItsType)
{
    for (const char *code : {"123", "abc "}) {
        auto e = fw::ui::Window::create<frmQuestionOnTheFly>();
        e->SetType(QString::fromLatin1(code));
        EXPECT_EQ(e->height(), 293);
        EXPECT_FALSE(e->options[0]->visible());
        EXPECT_EQ(e->txtAnswer->width(), 395);
        EXPECT_EQ(e->txtAnswer->top(), 164);
        EXPECT_EQ(e->tanswer->text(), "Answer(s):");
        EXPECT_TRUE(e->lblAnswers->visible());
        EXPECT_EQ(e->lblAnswers->top(), 191);
        EXPECT_EQ(e->btnDisplay->top(), 386 - 138);
        if (QLatin1String(code) == QLatin1String("123"))
            snapshot(*e, "onthefly-numeric.png");
        else
            snapshot(*e, "onthefly-alphanumeric.png");
    }
    auto e = fw::ui::Window::create<frmQuestionOnTheFly>();
    e->SetType("AE");
    EXPECT_EQ(e->height(), 431);
    EXPECT_EQ(e->title(), QStringLiteral("Question on the Fly Editor \u2013 Multiple Choice"));
    EXPECT_EQ(e->QType, "AE");
    snapshot(*e, "onthefly-multiple.png");
    // The one-letter answer: a lower-case c stays; a digit empties the field; a second
    // letter does not fit.
    e->txtAnswer->type("c");
    EXPECT_EQ(e->txtAnswer->text(), "c");
    e->txtAnswer->type("d");
    EXPECT_EQ(e->txtAnswer->text(), "c");
    e->txtAnswer->type("1");
    EXPECT_EQ(e->txtAnswer->text(), "");

    // Numeric: a paste loses what the filter refuses; a typed blank is refused.
    auto n = fw::ui::Window::create<frmQuestionOnTheFly>();
    n->SetType("123");
    n->txtAnswer->setText("12a,3b");
    EXPECT_EQ(n->txtAnswer->text(), "12,3");
    n->txtAnswer->type(" 4x");
    EXPECT_EQ(n->txtAnswer->text(), "12,34");
    // A title from the question when the question field loses the focus.
    n->txtQuestion->setText("  What is 2+2?\rExplain.");
    n->txtQuestion_LostFocus();
    EXPECT_EQ(n->txtQuestionTitle->text(), "What is 2+2?  Explain.");

    // Anonymous polling: the answer field is disabled from the start.
    frmQuestionOnTheFly::services().anonymousPolling = [] { return true; };
    auto a = fw::ui::Window::create<frmQuestionOnTheFly>();
    EXPECT_FALSE(a->txtAnswer->enabled());
}

TEST_F(OnTheFlyTest, DisplayFillsTheBarsViewerWithTitleAndAnswer)
{
    // An empty question: the alert, no viewer, the editor as it was.
    auto e = fw::ui::Window::create<frmQuestionOnTheFly>();
    e->SetType("123");
    e->txtQuestion->setText("   ");
    e->txtAnswer->setText("42");
    e->btnDisplay_Action();
    EXPECT_EQ(alerts, QStringList{"The question must contain text."});
    EXPECT_FALSE(held);
    EXPECT_FALSE(e->isClosed());
    EXPECT_EQ(e->txtAnswer->text(), "42");

    // A new viewer gets the answer too, though opening it closes the editor.
    e->txtQuestion->setText(QString(25, ' ') + "How many?");
    e->txtAnswer->setText(" 4, 5 ");
    e->btnDisplay_Action();
    ASSERT_TRUE(held);
    EXPECT_TRUE(e->isClosed());
    EXPECT_EQ(held->lblTitle->text(), "Question 3");
    EXPECT_EQ(held->txtCorrectAnswer->text(), "4,5"); // the paste lost its blanks
    EXPECT_EQ(held->taDisplay->text(), QString(25, ' ') + "How many?\r");
    EXPECT_EQ(pollKind, "123/Numeric");
    EXPECT_TRUE(held->visible());
    snapshot(*held, "onthefly-viewer.png");

    // A second Display reuses the viewer where the teacher put it.
    held->setBounds(100, 120, 500, 300);
    frmQuestionViewer *first = held.data();
    auto again = fw::ui::Window::create<frmQuestionOnTheFly>();
    again->SetType("AE");
    again->txtQuestionTitle->setText("Bigger");
    again->txtQuestion->setText("Which is larger?");
    again->options[0]->setText("3");
    again->options[2]->setText("4");
    again->txtAnswer->type("c");
    again->btnDisplay_Action();
    EXPECT_EQ(held.data(), first);
    EXPECT_EQ(held->left(), 100);
    EXPECT_EQ(held->width(), 500);
    EXPECT_EQ(held->lblTitle->text(), "Bigger");
    EXPECT_EQ(held->txtCorrectAnswer->text(), "c");
    EXPECT_EQ(held->taDisplay->text(), "Which is larger?\r\rA)  3\rC)  4");
    EXPECT_EQ(pollKind, "AE/Multiple");
}

TEST_F(OnTheFlyTest, ViewerPlacesItselfFromTheSettingsAndSavesTheTeachersMoves)
{
    // The window raises Moved and Resized for the teacher's moves only (not for code's).
    struct Viewer : frmQuestionViewer
    {
        using frmQuestionViewer::Moved;
        using frmQuestionViewer::Resized;
    };
    auto first = fw::ui::Window::create<Viewer>();
    EXPECT_EQ(QRect(first->left(), first->top(), first->width(), first->height()), QRect(320, 171, 600, 395));
    EXPECT_TRUE(saved.isEmpty()); // the opening's own moves are not saved
    first->setBounds(40, 60, 500, 300);
    first->Moved();
    first->Resized();
    EXPECT_EQ(saved, (QStringList{"QuestionViewerTop=60", "QuestionViewerLeft=40", "QuestionViewerWidth=500",
                                  "QuestionViewerHeight=300"}));

    // Stored edges off the screen come back into reach, and the corrections are saved.
    settings = {{"QuestionViewerLeft", "1200"}, {"QuestionViewerTop", "-4000"}};
    saved.clear();
    auto second = fw::ui::Window::create<frmQuestionViewer>();
    EXPECT_EQ(second->left(), 680);
    EXPECT_EQ(second->top(), 191);
    EXPECT_EQ(saved, (QStringList{"QuestionViewerLeft=680", "QuestionViewerTop=191"}));

    // SetType: only the three codes reach the bar.
    second->SetType("Numeric");
    EXPECT_EQ(pollKind, "");
    second->SetType(" abc ");
    EXPECT_EQ(pollKind, "Alpha/Alpha");
}

TEST(winQuestion, ValidatesSavesAndAsksBeforeLosingTyping)
{
    DemographicPool pool;
    pool.saveQuestion(-1, "Age", "How old?", {"Young", "", "", "", ""});
    pool.available[0].cells[DemographicColumns::iColA_Votes] = "R1";
    fw::ui::ScriptedAnswers answers;
    auto q = fw::ui::Window::create<winQuestion>(pool);
    // The checks, one message per attempt, in order.
    q->txtTitle->type("   ");
    answers.then("OK").then("OK").then("OK");
    q->cmdSave->push();
    q->txtTitle->type("Pets|");
    EXPECT_EQ(q->txtTitle->text(), "   Pets"); // "|" refused
    q->cmdSave->push();
    q->txtQuestion->type("  Any pets?\rHow many?");
    q->options[0]->type("   ");
    q->cmdSave->push();
    ASSERT_EQ(answers.shown().size(), 3u);
    EXPECT_EQ(answers.shown()[0].message, "Question Title cannot be blank");
    EXPECT_EQ(answers.shown()[1].message, "Question cannot be blank");
    EXPECT_EQ(answers.shown()[2].message, "Please enter at least one option");
    EXPECT_EQ(pool.available.size(), 1u);
    snapshot(*q, "demographics-editor.png");

    // Close with typing held: Cancel keeps the dialog; Save saves and closes.
    q->options[2]->type("Cats");
    answers.then("Cancel").then("Save");
    q->cmdCancel->push();
    EXPECT_FALSE(q->isClosed());
    q->cmdCancel->push();
    EXPECT_TRUE(q->isClosed());
    ASSERT_EQ(pool.available.size(), 2u);
    EXPECT_EQ(pool.available[1].cells[DemographicColumns::iColDescrip], "  Any pets?{/n}How many?");
    EXPECT_EQ(pool.available[1].cells[DemographicColumns::iColC], "Cats");

    // Editing a row overwrites its texts and keeps its answers; "Don't Save" writes nothing.
    auto edit = fw::ui::Window::create<winQuestion>(pool);
    edit->iEditIndex = 0;
    edit->txtTitle->type(" Years ");
    edit->txtQuestion->type("Age?");
    edit->options[1]->type("Old");
    edit->cmdSave->push();
    EXPECT_EQ(pool.available[0].title(), "Years");
    EXPECT_EQ(pool.available[0].cells[DemographicColumns::iColA_Votes], "R1");
    EXPECT_EQ(pool.available.size(), 2u);
    auto discard = fw::ui::Window::create<winQuestion>(pool);
    discard->txtTitle->type("x");
    answers.then("Don't Save");
    discard->cmdCancel->push();
    EXPECT_TRUE(discard->isClosed());
    EXPECT_EQ(pool.available.size(), 2u);
    // Typing removed again, or a refused key alone: Close asks nothing.
    auto quiet = fw::ui::Window::create<winQuestion>(pool);
    quiet->txtTitle->type("|");
    quiet->cmdCancel->push();
    EXPECT_TRUE(quiet->isClosed());
    EXPECT_EQ(answers.pending(), 0);
    EXPECT_EQ(answers.shown().size(), 6u);
}

} // namespace
