/*
 * Reads a test's answer key and, when the test is run, turns it into polls in the current session.
 * loadTestAnswerKey fills the key beforehand; installSelfPacedRun hooks runSelfPaced into the
 * session model, which then passes it the prepared test. runSelfPaced puts the base in quiz mode,
 * creates the polls, marks their correct answers and only then starts polling.
 */
#include "instructor/selfpaced/SelfPacedTest.h"

#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

#include <QPainter>
#include <QRandomGenerator>

namespace instructor {

const QImage &selfPacedPicture()
{
    // Drawn on the first call and kept for the program's life. Drawing text needs a running
    // QGuiApplication, so the first call must not come before it exists.
    static const QImage picture = [] {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(QColor(0xF2, 0xF5, 0xFA));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x2F, 0x5D, 0x9A), 6));
        p.drawEllipse(QPoint(200, 120), 70, 70);
        p.drawLine(200, 120, 200, 72);
        p.drawLine(200, 120, 236, 140);
        QFont font = p.font();
        font.setPixelSize(26);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(0, 210, 400, 60), Qt::AlignCenter, QStringLiteral("Self-Paced Test"));
        return image;
    }();
    return picture;
}

void runSelfPaced(session::SelfPaced &test, const SelfPacedRunServices &s)
{
    const QString alpha = QStringLiteral("Alpha");
    if (s.setVoteType)
        s.setVoteType(alpha);
    if (!(s.runBaseless && s.runBaseless()) && s.enableQuiz) {
        const int random = s.random100 ? s.random100() : int(QRandomGenerator::global()->bounded(100));
        s.enableQuiz(test.NumberofQuestions > 0 ? test.NumberofQuestions : 1, random);
    }
    if (s.setSelfPacedRunning)
        s.setSelfPacedRunning(true);
    Lecture *session = s.currentSession ? s.currentSession() : nullptr;
    // Taken before any poll is added, since newPoll would shift it. With 3 polls already held,
    // question 1 is poll 3 and key row j belongs to poll 3 + j.
    test.offsetpoll = session ? session->pollCount() : 0;
    if (session) {
        // The position of the newest key file: 2 files give 1. All polls of this test share it.
        const int keyIndex = (s.answerKeyCount ? s.answerKeyCount() : 0) - 1;
        // Every question shows the same picture: encoded once.
        const QByteArray picture = test.NumberofQuestions > 0 ? Lecture::pollPicBytes(selfPacedPicture()) : QByteArray();
        for (int i = 0; i < test.NumberofQuestions; ++i) {
            PollData *poll = session->newPoll(QString(), QString());
            if (!poll)
                break;
            poll->PollType = alpha;
            poll->key = keyIndex < 0 ? -1 : keyIndex;
            session->pollPicGlobal(QStringLiteral("Q"), test.offsetpoll + i, picture);
        }
        if (test.Key) {
            const auto &rows = test.Key->Answers;
            for (size_t j = 0; j < rows.size(); ++j) {
                PollData *poll = session->poll(test.offsetpoll + int(j));
                if (!poll)
                    break; // more rows than polls: the rest has no question to mark
                // A blank row leaves its poll without a correct answer. Skipping it here keeps the
                // answer and points lists the same length, entry for entry.
                const QString answer = fw::trim(rows[j].AnswerText);
                if (answer.isEmpty())
                    continue;
                poll->CorrectAnswersV2 << answer;
                poll->CorrectAnswersV2Points.push_back(rows[j].AnswerPoints);
            }
        }
    }
    if (s.startPolling)
        s.startPolling();
}

void installSelfPacedRun(SelfPacedRunServices services)
{
    // The handler owns the services from now on, so whatever their functions refer to must outlive
    // it. Installing again replaces it.
    session::SelfPaced::RunHandler = [services = std::move(services)](session::SelfPaced &test) {
        runSelfPaced(test, services);
    };
}

bool loadTestAnswerKey(session::SelfPaced &test, const fw::FolderItem &file,
                       std::vector<fw::FolderItem> &answerKeyFiles, QString *error)
{
    test.Key = session::KeyLines();
    const auto bytes = fw::readBytes(file);
    if (!bytes) {
        if (error)
            *error = bytes.errorMessage();
        return false;
    }
    const auto key = session::AnswerKeyCodec::readLines(fw::decodeUtf8(bytes.value()), session::AnswerKeyCodec::RowRule::TestObject);
    if (!key) {
        if (error)
            *error = QStringLiteral("The file chosen as an answer key is invalid.  Please choose a valid file.");
        return false;
    }
    // Reached only when the file was read and accepted, so a rejected file never enters the list
    // whose size gives the polls their key position.
    answerKeyFiles.push_back(file);
    test.Key = *key;
    test.blnHasKey = true;
    return true;
}

} // namespace instructor
