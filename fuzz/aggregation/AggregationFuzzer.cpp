// Any bytes as the answers of one poll (one answer per line, after a first byte that picks
// the settings): every aggregation and every number form must neither crash nor hang, and
// the bins must stay consistent with the answers.
#include "instructor/results/Aggregation.h"
#include "instructor/results/AnswerSorts.h"
#include "instructor/results/HugeNumber.h"
#include "instructor/results/NumberForms.h"

#include "framework/core/Text.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace instructor::results;

class Registration : public session::RegistrationLookup
{
public:
    // Every third remote is registered.
    QString studentForRemote(const QString &remote) const override
    {
        return remote.toInt() % 3 == 0 ? QStringLiteral("S") + remote : QString();
    }
    QStringList remotesForStudent(const QString &) const override { return {}; }
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Counts and percentages agree with the number of answers.
void checkBins(const instructor::PollData &poll, int answers)
{
    std::int64_t total = 0;
    for (const instructor::PollingAggregates &bin : poll.PollingAggregatesA) {
        check(bin.Count >= 0 && bin.Percentage >= 0 && bin.Percentage <= 100);
        check(bin.DemographicVotes.size() == 6);
        total += bin.Count;
    }
    check(total <= answers);
}

void exerciseForms(const QString &a, const QString &b)
{
    (void)IsLegalNumeric(a);
    (void)NumberRemoveE(NumberRemovePower(a));
    (void)NumberRemovePowerAndCalculate(a);
    (void)NumberApplySignificant(valueOf(a), int(a.size() % 12) - 1);
    if (IsLegalNumeric(a))
        (void)NumberConvertAnyToExponentSingleDigit(NumberConvertPowerToExponent(a));
    const bool greater = HugeNumberGreaterThanExpanded(a, b);
    check(!(greater && HugeNumberGreaterThanExpanded(b, a)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0 || size > 64 * 1024)
        return 0;
    static Registration registration;
    // The input's settings live as long as the input: a store kept from one input to the
    // next holds more or fewer texts after each, and libFuzzer runs an input that ends with
    // more allocations than it started with a second time to look for a leak.
    static const QHash<QString, QString> *inputSettings = nullptr;
    static instructor::InstructorContext context = [] {
        instructor::InstructorContext c;
        c.registration = &registration;
        c.settings = [](const QString &key) -> std::optional<QString> {
            if (!inputSettings)
                return std::nullopt;
            const auto it = inputSettings->constFind(key);
            return it == inputSettings->constEnd() ? std::nullopt : std::optional<QString>(*it);
        };
        return c;
    }();

    const std::uint8_t pick = data[0];
    QHash<QString, QString> settings;
    inputSettings = &settings;
    struct Forget
    {
        ~Forget() { inputSettings = nullptr; }
    } forget;
    if (pick & 1)
        settings.insert(QStringLiteral("OnlyRegistered"), QStringLiteral("TRUE"));
    if (pick & 2)
        settings.insert(QStringLiteral("ResultsNum"), QStringLiteral("categorized"));
    settings.insert(QStringLiteral("NumSig"), QString::number(pick >> 5));
    settings.insert(QStringLiteral("AlphaSig"), QString::number(pick >> 4));
    settings.insert(QStringLiteral("NumBins"), QString::number(int(pick % 13) - 3));

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QStringList answers = text.split(QLatin1Char('\n'));

    context.blnPollStart = (pick & 4) != 0;
    const AggregationEnvironment env = AggregationEnvironment::of(context);
    instructor::PollData poll(context, (pick & 8) ? QStringLiteral("Q|AN") : QStringLiteral("Q|NU"), QString());
    poll.MaxUniqueVotesToAllowCalculations = (pick & 16) ? 3 : 1500;
    poll.significantchars = (pick & 64) ? int(pick % 10) : 0;
    poll.CorrectAnswersV2 = answers.mid(0, 2);
    for (int k = 0; k < answers.size(); ++k)
        poll.recordVote(answers.at(k), QString::number(k + 1), 1, 1, 0);
    const int n = int(answers.size());

    CalculateAggregates(poll, env);
    checkBins(poll, n);
    CalculateAggregatesNumeric(poll, env);
    checkBins(poll, n);
    (void)CalculateAggregatesNumericDistributed(poll, env);
    checkBins(poll, n);
    CalculateAggregatesNumericDistributed1(poll, env);
    checkBins(poll, n);
    CalculateAggregatesNumericVertical(poll, env);
    checkBins(poll, n);

    QStringList mantissas, exponents, typed = answers;
    for (const QString &a : answers) {
        const int mark = exponentMark(a);
        mantissas.append(mark < 0 ? a : a.left(mark));
        exponents.append(mark < 0 ? QStringLiteral("0") : a.mid(mark + 1));
    }
    QuickSortNumeric(mantissas, exponents, typed, 0, n - 1);
    QStringList texts = answers;
    QuickSortAlpha(texts, 0, n - 1);
    for (int k = 0; k + 1 < n && k < 200; ++k)
        exerciseForms(answers.at(k), answers.at(k + 1));
    QStringList list = answers.mid(0, 200);
    (void)NumbersNormalizeE(list);
    return 0;
}
