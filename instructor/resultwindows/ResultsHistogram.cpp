#include "instructor/resultwindows/ResultsHistogram.h"

#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"

#include "common/base/MoreStringStuff.h"
#include "common/ui/Resources.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

namespace instructor::results {

ResultsHistogram::ResultsHistogram(InstructorContext &context)
    : m_context(context)
{
}

PollData *ResultsHistogram::chartedPoll() const
{
    Lecture *session = m_context.currentSession ? m_context.currentSession(true) : nullptr;
    return session ? session->poll(pollIndex) : nullptr;
}

fw::chart::ChartServices ResultsHistogram::chartServices()
{
    fw::chart::ChartServices s;
    s.themeColour = [](const QString &name) { return Resources::ThemeColour(QString(), name); };
    s.setting = [this](const QString &key, const QString &fallback) { return m_context.settingText(key, fallback); };
    s.shownPoll = [this]() -> std::optional<fw::chart::ShownPoll> {
        const PollData *poll = chartedPoll();
        if (!poll)
            return std::nullopt;
        return fw::chart::ShownPoll{poll->correctAnswer(), poll->showAnswer};
    };
    s.answerLabel = [](int choice) {
        return MoreStringStuff::VoteLabel(choice, MoreStringStuff::VoteLabelStyle::instructor());
    };
    return s;
}

void ResultsHistogram::chartCounts(fw::ui::Graphics &g)
{
    const PollData *poll = chartedPoll();
    if (!poll)
        return;
    double total = 0;
    for (size_t i = 1; i < poll->Counts.size(); ++i)
        total += poll->Counts[i];
    if (!m_cp || m_cp->width() != g.width() || m_cp->height() != g.height())
        m_cp = std::make_unique<fw::chart::chartingPicture>(g.width(), g.height(), 32, chartServices());
    else
        m_cp->clearValues();

    if (total == 0) {
        // A fresh white ground, so that no earlier chart shows through.
        g.setForeColor(QColor(255, 255, 255));
        g.fillRect(0, 0, g.width(), g.height());
        g.setForeColor(QColor(0, 0, 0));
        g.setTextSize(14);
        g.setTextFont(QStringLiteral("Trebuchet MS"));
        const QString text = QStringLiteral("No data available.");
        g.drawString(text, g.width() / 2 - int(g.stringWidth(text)) / 2, g.height() / 2);
        return;
    }

    const int chartType = fw::toInt32(fw::val(m_context.settingText(QStringLiteral("ChartType"), QStringLiteral("1"))));
    m_cp->chartType = chartType == 0 ? 2 : 1;
    m_cp->yFormat = QStringLiteral("#\\%");
    m_cp->showValues = true;
    m_cp->blackTheme = chartType == 2;
    m_cp->titleColor = Resources::ThemeColour(QString(), QStringLiteral("WindowBorder"));
    if (poll->showAnswer)
        m_cp->correctAnswer = poll->correctAnswer();
    for (size_t i = 1; i < poll->Counts.size(); ++i) {
        const std::int32_t count = poll->Counts[i];
        const double value = count / total * 100;
        QString label = fw::format(value, QStringLiteral("0")) + QStringLiteral("%");
        if (count != 0)
            label += QStringLiteral("\n(") + QString::number(count) + QStringLiteral(")");
        if (label == QStringLiteral("0%"))
            label.clear();
        m_cp->addColoredValue(value, label, QColor(), QString(QChar(char16_t(64 + int(i)))));
    }
    m_cp->title = poll->Name;
    m_cp->drawChart();
    g.drawPicture(m_cp->picture(), 0, 0);
}

const fw::ui::Picture &ResultsHistogram::currentChart()
{
    if (m_tmpPic.isNull())
        m_tmpPic = fw::ui::Picture(400, 300, 32);
    chartCounts(m_tmpPic.graphics());
    return m_tmpPic;
}

void installResultCharts(InstructorContext &context, ResultsHistogram &histogram)
{
    ResultsHistogram *h = &histogram;
    context.drawChart = [h](int question) {
        h->pollIndex = question;
        return h->currentChart().image();
    };
}

} // namespace instructor::results
