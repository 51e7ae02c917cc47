#include "plugins/vottlehid/sim/SimulatedBaseStation.h"


#include <QRegularExpression>

namespace basesim {

namespace {
void trace(std::vector<QByteArray> &list, const QByteArray &entry)
{
    if (list.size() >= SimulatedBaseStation::kTraceLimit)
        list.erase(list.begin(), list.begin() + std::ptrdiff_t(list.size() / 2));
    list.push_back(entry);
}
} // namespace

class SimulatedBaseStation::Link final : public vottlehid::DeviceLink {
public:
    explicit Link(SimulatedBaseStation *station) : m_station(station), m_stationAlive(station->m_alive) {}
    ~Link() override
    {
        if (!m_stationAlive.expired() && m_station->m_link == this) {
            m_station->m_link = nullptr;
            m_station->m_sink = nullptr;
        }
    }
    bool write(const std::uint8_t (&report)[vottlehid::kReportSize]) noexcept override
    {
        try {
            if (m_stationAlive.expired()) // the station went away first: a dead link
                return false;
            SimulatedBaseStation &s = *m_station;
            if (s.m_link != this || !s.m_attached)
                return false;
            Faults &f = s.m_model.faults();
            if (f.refuseSends > 0) {
                --f.refuseSends;
                return false;
            }
            const QByteArray bytes(reinterpret_cast<const char *>(report), int(vottlehid::kReportSize));
            trace(s.m_commands, bytes);
            s.m_model.handleCommand(bytes);
            return true;
        } catch (...) {
            return false;
        }
    }

private:
    SimulatedBaseStation *m_station;
    std::weak_ptr<const bool> m_stationAlive;
};

SimulatedBaseStation::SimulatedBaseStation()
    : m_model([this](const QByteArray &report) { deliver(report); })
{
}

SimulatedBaseStation::~SimulatedBaseStation() = default;

std::vector<std::string> SimulatedBaseStation::enumerate() noexcept
{
    if (!m_attached)
        return {};
    return {"simulated-base-" + std::to_string(m_unit)};
}

std::unique_ptr<vottlehid::DeviceLink> SimulatedBaseStation::open(const std::string &id,
                                                                  vottlehid::ReportSink &sink) noexcept
{
    try {
        if (!m_attached || id != "simulated-base-" + std::to_string(m_unit))
            return nullptr;
        auto link = std::make_unique<Link>(this);
        m_link = link.get();
        m_sink = &sink;
        return link;
    } catch (...) {
        return nullptr;
    }
}

void SimulatedBaseStation::setChangeCallback(ChangeCallback callback, void *context) noexcept
{
    m_callback = callback;
    m_context = context;
}

void SimulatedBaseStation::changed()
{
    if (m_callback)
        m_callback(m_context);
}

void SimulatedBaseStation::unplug()
{
    if (!m_attached)
        return;
    m_attached = false;
    if (m_sink)
        m_sink->linkFailed();
    changed();
}

void SimulatedBaseStation::plug()
{
    if (m_attached)
        return;
    ++m_unit;
    m_attached = true;
    m_model.powerOn();
    changed();
}

void SimulatedBaseStation::clearTrace()
{
    m_commands.clear();
    m_reports.clear();
}

void SimulatedBaseStation::injectReport(const QByteArray &report)
{
    QByteArray r = report.left(int(vottlehid::kReportSize));
    r.resize(int(vottlehid::kReportSize), '\0');
    deliver(r);
}

void SimulatedBaseStation::deliver(const QByteArray &report)
{
    trace(m_reports, report);
    if (!m_attached || !m_sink)
        return;
    ++m_delivered;
    m_sink->reportReceived(reinterpret_cast<const std::uint8_t *>(report.constData()), std::size_t(report.size()));
}

// ---- the control language

QStringList SimulatedBaseStation::runScript(const QString &script)
{
    QStringList answers;
    for (const QString &raw : script.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        answers << execute(line);
    }
    return answers;
}

namespace {
bool parseRemote(QString text, std::int32_t *out)
{
    text = text.trimmed();
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text = text.mid(2);
    else if (text.startsWith(QLatin1Char('#')))
        text = text.mid(1);
    if (text.size() == 8)
        text = text.left(6); // a written ID: six digits and two check digits
    if (text.isEmpty() || text.size() > 6)
        return false;
    bool ok = false;
    const int value = text.toInt(&ok, 16);
    if (!ok || value <= 0)
        return false;
    *out = value;
    return true;
}

// "1 vote", "3 votes", "1 statistics request".
QString counted(int n, const char *noun)
{
    return QString::number(n) + QLatin1Char(' ') + QString::fromLatin1(noun) + (n == 1 ? QString() : QStringLiteral("s"));
}
} // namespace

QString SimulatedBaseStation::helpText()
{
    return QStringLiteral(
        "vote <remote> <answer> [question] | class <n> [random|<answer>] | instructor <answer> | "
        "instructor key <byte> | unplug | plug | replug | generation older|middle|newer | "
        "firmware <major>.<minor> | otherbase <pair> <text> | otherbase none | burst <n> | "
        "fault refuse|noecho|wrongecho|seqskip|checksum|repeat|nostats <n> | fault silent on|off | "
        "fault clear | raw <hex bytes> | after <ms> <command> | status | help");
}

QString SimulatedBaseStation::execute(const QString &line)
{
    const QStringList w = line.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (w.isEmpty())
        return QStringLiteral("error: empty command");
    const QString verb = w[0].toLower();
    auto number = [&](int i, int *out) {
        bool ok = false;
        *out = i < w.size() ? w[i].toInt(&ok, 0) : 0;
        return ok && *out >= 0;
    };
    if (verb == QLatin1String("after")) {
        int ms = 0;
        if (w.size() < 3 || !number(1, &ms))
            return QStringLiteral("error: after <ms> <command>");
        const QString later = w.mid(2).join(QLatin1Char(' '));
        for (auto done : m_finished)
            m_scheduled.erase(done);
        m_finished.clear();
        if (m_scheduled.size() >= kMaxScheduled)
            return QStringLiteral("error: %1 commands are waiting already").arg(kMaxScheduled);
        m_scheduled.push_back(nullptr);
        const auto self = std::prev(m_scheduled.end());
        *self = std::make_unique<fw::Timer>(fw::Timer::Mode::Single, std::max(ms, 1), [this, later, self] {
            execute(later); // may schedule more; this timer is released only after it returns
            m_finished.push_back(self);
        });
        return QStringLiteral("ok scheduled");
    }
    if (verb == QLatin1String("help"))
        return QStringLiteral("ok ") + helpText();
    if (verb == QLatin1String("status"))
        return QStringLiteral("ok attached=%1 ").arg(m_attached ? QStringLiteral("yes") : QStringLiteral("no"))
               + m_model.statusLine();
    // Votes: each answer says what the base did with them; votes the base would not pass on
    // are refused here rather than lost on the way.
    auto cannotSend = [this](const QString &who, const QString &answer) {
        return QStringLiteral("error: %1 cannot send \"%2\" in this answer mode (it takes %3)")
            .arg(who, answer, m_model.answerModeKeys());
    };
    auto refusal = [&](std::int32_t remote, const QString &answer) -> QString {
        if (!m_attached)
            return QStringLiteral("error: the base is unplugged");
        switch (m_model.voteRefusal(remote, answer)) {
        case BaseStationModel::Refusal::Taken: return QString();
        case BaseStationModel::Refusal::VotingClosed: return QStringLiteral("error: voting is closed");
        case BaseStationModel::Refusal::NotSendable: break;
        }
        return cannotSend(QStringLiteral("a remote"), answer);
    };
    if (verb == QLatin1String("vote")) {
        std::int32_t remote = 0;
        int question = 0;
        if (w.size() < 3 || !parseRemote(w[1], &remote) || (w.size() > 3 && !number(3, &question)))
            return QStringLiteral("error: vote <remote> <answer> [question]");
        const QString answer = w.mid(2, w.size() > 3 ? 1 : -1).join(QLatin1Char(' '));
        if (const QString refused = refusal(remote, answer); !refused.isEmpty())
            return refused;
        m_model.vote(remote, answer, question);
        return QStringLiteral("ok vote %1 from %2 taken, %3 waiting for the program")
            .arg(answer, QString::number(remote, 16).toUpper().rightJustified(6, QLatin1Char('0')))
            .arg(m_model.pendingVotes());
    }
    if (verb == QLatin1String("class")) {
        int n = 0;
        if (!number(1, &n) || n > 100000 || w.size() > 3)
            return QStringLiteral("error: class <n> [random|<answer>]");
        const QString answer = w.size() > 2 && w[2].toLower() != QLatin1String("random") ? w[2] : QString();
        if (!m_attached)
            return QStringLiteral("error: the base is unplugged");
        if (!m_model.votingOpen())
            return QStringLiteral("error: voting is closed");
        if (!answer.isEmpty() && !m_model.sendable(answer)) // random answers always are
            return cannotSend(QStringLiteral("a remote"), answer);
        const int taken = m_model.randomClass(n, answer);
        return QStringLiteral("ok %1 taken, %2 waiting for the program").arg(counted(taken, "vote")).arg(m_model.pendingVotes());
    }
    // The base knows the teacher's remote only once the program has told it (at the base's
    // set-up, from the course's settings): the refusal says where it is set.
    const QString noInstructor = QStringLiteral(
        "error: no instructor remote set (type its ID, e.g. 00ABCD66, in Vottle's My Settings, General, "
        "\"Instructor's Remote ID:\", Set for Course; the base takes it at the next Start Session)");
    if (verb == QLatin1String("instructor")) {
        if (w.size() == 3 && w[1].toLower() == QLatin1String("key")) {
            int key = 0;
            if (!number(2, &key) || key > 255)
                return QStringLiteral("error: instructor key <byte>");
            if (!m_attached)
                return QStringLiteral("error: the base is unplugged");
            return m_model.instructorKey(key)
                       ? QStringLiteral("ok instructor key 0x%1 taken").arg(key, 2, 16, QLatin1Char('0'))
                       : noInstructor;
        }
        if (w.size() != 2)
            return QStringLiteral("error: instructor <answer>");
        if (!m_attached)
            return QStringLiteral("error: the base is unplugged");
        if (m_model.instructorRemote() == 0)
            return noInstructor;
        if (!m_model.sendable(w[1], true))
            return cannotSend(QStringLiteral("the instructor's remote"), w[1]);
        m_model.instructorPress(w[1]);
        return QStringLiteral("ok instructor %1 taken").arg(w[1]);
    }
    if (verb == QLatin1String("unplug")) {
        if (!m_attached)
            return QStringLiteral("ok the base was unplugged already");
        unplug();
        return QStringLiteral("ok the base is unplugged");
    }
    if (verb == QLatin1String("plug")) {
        if (m_attached)
            return QStringLiteral("ok the base was plugged in already");
        plug();
        return QStringLiteral("ok a base is plugged in (as after power-on)");
    }
    if (verb == QLatin1String("replug")) {
        replug();
        return QStringLiteral("ok the base was unplugged and plugged in again (as after power-on)");
    }
    if (verb == QLatin1String("generation")) {
        Generation g;
        if (w.size() != 2 || !parseGeneration(w[1], &g))
            return QStringLiteral("error: generation older|middle|newer");
        m_model.setGeneration(g);
        return QStringLiteral("ok the base answers as a base of the %1 generation").arg(generationName(g));
    }
    if (verb == QLatin1String("firmware")) {
        const QStringList parts = w.value(1).split(QLatin1Char('.'));
        bool a = false, b = false;
        const int major = parts.value(0).toInt(&a), minor = parts.value(1).toInt(&b);
        if (w.size() != 2 || parts.size() != 2 || !a || !b || major < 0 || minor < 0 || major > 255 || minor > 255)
            return QStringLiteral("error: firmware <major>.<minor> (each 0 to 255)");
        m_model.setFirmware(major, minor);
        return QStringLiteral("ok the base reports firmware %1").arg(m_model.firmware());
    }
    if (verb == QLatin1String("otherbase")) {
        if (w.size() == 2 && w[1].toLower() == QLatin1String("none")) {
            m_model.setOtherBase(QString(), QString());
            return QStringLiteral("ok no other base is heard");
        }
        if (w.size() < 3 || w[1].size() != 2)
            return QStringLiteral("error: otherbase <pair> <text> | otherbase none");
        m_model.setOtherBase(w[1], w.mid(2).join(QLatin1Char(' ')));
        return QStringLiteral("ok another base is heard on %1").arg(w[1].toUpper());
    }
    if (verb == QLatin1String("raw")) {
        const QByteArray bytes = QByteArray::fromHex(w.mid(1).join(QString()).toLatin1());
        if (bytes.isEmpty() || bytes.size() > int(vottlehid::kReportSize))
            return QStringLiteral("error: raw <up to 64 hexadecimal bytes>");
        if (!m_attached)
            return QStringLiteral("error: the base is unplugged");
        if (!m_sink)
            return QStringLiteral("error: no program has the base open");
        injectReport(bytes);
        return QStringLiteral("ok one report sent to the program");
    }
    if (verb == QLatin1String("burst")) {
        int n = 0;
        if (!number(1, &n) || n > 10000 || w.size() != 2)
            return QStringLiteral("error: burst <n>");
        if (!m_attached)
            return QStringLiteral("error: the base is unplugged");
        if (!m_model.votingOpen())
            return QStringLiteral("error: voting is closed");
        if (!m_sink)
            return QStringLiteral("error: no program has the base open");
        const int reports = m_model.burst(n);
        return QStringLiteral("ok %1 sent to the program unasked, in %2").arg(counted(n, "vote"), counted(reports, "report"));
    }
    if (verb == QLatin1String("fault")) {
        Faults &f = m_model.faults();
        const QString kind = w.value(1).toLower();
        if (kind == QLatin1String("clear")) {
            f = Faults();
            return QStringLiteral("ok no faults: the base behaves again");
        }
        if (kind == QLatin1String("silent")) {
            const QString onOff = w.value(2).toLower();
            if (onOff != QLatin1String("on") && onOff != QLatin1String("off"))
                return QStringLiteral("error: fault silent on|off");
            f.neverConfirm = onOff == QLatin1String("on");
            return f.neverConfirm ? QStringLiteral("ok the base confirms no command until \"fault silent off\"")
                                  : QStringLiteral("ok the base confirms commands again");
        }
        int n = 0;
        if (!number(2, &n))
            return QStringLiteral("error: fault <kind> <n>");
        struct Kind { const char *name; int Faults::*counter; const char *effect; const char *noun; };
        static const Kind kinds[] = {
            {"refuse", &Faults::refuseSends, "refusing the next %1", "command"},
            {"noecho", &Faults::missingEchoes, "no echo for the next %1", "command"},
            {"wrongecho", &Faults::wrongEchoes, "a wrong command code in the next %1", "echo"},
            {"seqskip", &Faults::sequenceSkips, "starting the next %1 one report late", "older-base answer"},
            {"checksum", &Faults::checksumErrors, "a bad checksum in the next %1", "older-base vote report"},
            {"repeat", &Faults::repeatedReports, "sending the next %1 twice", "vote report"},
            {"nostats", &Faults::missingStatistics, "no record for the next %1", "statistics request"},
        };
        for (const Kind &k : kinds) {
            if (kind == QLatin1String(k.name)) {
                f.*k.counter = n;
                return QStringLiteral("ok ") + QString::fromLatin1(k.effect).arg(counted(n, k.noun));
            }
        }
        return QStringLiteral("error: unknown fault ") + kind;
    }
    return QStringLiteral("error: unknown command ") + verb + QStringLiteral(" (try help)");
}

} // namespace basesim
