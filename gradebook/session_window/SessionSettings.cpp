#include "gradebook/session_window/SessionSettings.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

namespace gradebook::sessionwindow {

namespace {

bool sameText(const QString &a, const QString &b)
{
    return fw::trim(a).compare(fw::trim(b), Qt::CaseInsensitive) == 0;
}

} // namespace

void fillSettings(Lecture &lecture, SessionSettings &settings, const QString &displayName)
{
    settings.average = fw::format(lecture.averageScore(), QStringLiteral("0.00"));
    settings.totalPoints = fw::str(lecture.totalPoints());
    settings.students = QString::number(lecture.participants.count());
    settings.questions = QString::number(lecture.activePollCount());
    if (lecture.minimumParticipation(false) == 0 && lecture.activePollCount() >= 1)
        lecture.setMinimumParticipation(1);
    settings.minResponseText = QString::number(lecture.minimumParticipation(false));
    settings.participationText = fw::str(lecture.participationPoints);
    settings.nameText = displayName;
    settings.performance = fw::str(lecture.availablePerformancePoints());
    settings.useMax = fw::upper(fw::trim(lecture.pointLimit())) == QStringLiteral("MAX");
    settings.maxPointsText = settings.useMax ? fw::str(lecture.maximumPerformancePoints()) : QString();
    settings.maxPointsEnabled = settings.useMax;
}

void sessionNameLostFocus(Lecture &lecture, SessionSettings &settings, const SessionNames &names)
{
    settings.nameText = fw::trim(settings.nameText);
    if (sameText(settings.nameText, names.opened) || sameText(settings.nameText, lecture.lectureName()))
        return;
    lecture.setLectureName(sameText(settings.nameText, names.dateName) ? QString() : settings.nameText);
}

void useMaxChanged(Lecture &lecture, SessionSettings &settings)
{
    settings.maxPointsEnabled = settings.useMax;
    if (settings.useMax) {
        lecture.setPointLimit(QStringLiteral("Max"));
    } else {
        lecture.setPointLimit(QStringLiteral("Sum"));
        lecture.setMaximumPerformancePoints(-1);
    }
}

bool isValidData(Lecture &lecture, int qIndex, QuestionPage &page, SessionSettings &settings,
                 const QString &titleText, const SessionNames &names, QString *message)
{
    for (int i = 0; i < kGridRows; ++i) {
        if (page.rows[size_t(i)].pointsEnabled)
            handleCorrectAnswerTextBox(lecture, qIndex, page, i);
    }
    const QString name = fw::trim(settings.nameText);
    if (!sameText(name, names.opened) && !sameText(name, lecture.lectureName()) && !sameText(name, names.dateName))
        lecture.setLectureName(name);
    commitTitle(lecture, qIndex, titleText);
    handleTxtAnswerLostFocus(lecture, qIndex, page);

    const double minimum = fw::val(settings.minResponseText);
    if (minimum > 0 && minimum > lecture.activePollCount()) {
        if (message)
            *message = QStringLiteral("Minimum number of required responses (to qualify for points) cannot be greater "
                                      "than total available questions");
        settings.settingsTabInFront = true;
        settings.minResponseText = QString::number(lecture.minimumParticipation(false));
        return false;
    }
    if (settings.useMax) {
        lecture.setPointLimit(QStringLiteral("Max"));
        lecture.setMaximumPerformancePoints(fw::val(settings.maxPointsText));
    } else {
        lecture.setPointLimit(QStringLiteral("Sum"));
        lecture.setMaximumPerformancePoints(-1);
    }
    lecture.setMinimumParticipation(fw::toInt32(minimum));
    const double participation = fw::val(settings.participationText);
    if (participation != lecture.participationPoints)
        lecture.participationPoints = participation;
    return true;
}

} // namespace gradebook::sessionwindow
