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
    if (verb == QLatin1String("vote")) {
        std::int32_t remote = 0;
        int question = 0;
        if (w.size() < 3 || !parseRemote(w[1], &remote) || (w.size() > 3 && !number(3, &question)))
            return QStringLiteral("error: vote <remote> <answer> [question]");
        const QString answer = w.mid(2, w.size() > 3 ? 1 : -1).join(QLatin1Char(' '));
        return m_model.vote(remote, answer, question) ? QStringLiteral("ok")
                                                      : QStringLiteral("error: voting is closed");
    }
    if (verb == QLatin1String("class")) {
        int n = 0;
        if (!number(1, &n) || n > 100000)
            return QStringLiteral("error: class <n> [random|<answer>]");
        const QString answer = w.size() > 2 && w[2].toLower() != QLatin1String("random") ? w[2] : QString();
        return QStringLiteral("ok %1 votes").arg(m_model.randomClass(n, answer));
    }
    if (verb == QLatin1String("instructor")) {
        if (w.size() == 3 && w[1].toLower() == QLatin1String("key")) {
            int key = 0;
            if (!number(2, &key) || key > 255)
                return QStringLiteral("error: instructor key <byte>");
            return m_model.instructorKey(key) ? QStringLiteral("ok") : QStringLiteral("error: no instructor remote set");
        }
        if (w.size() != 2)
            return QStringLiteral("error: instructor <answer>");
        return m_model.instructorPress(w[1]) ? QStringLiteral("ok") : QStringLiteral("error: no instructor remote set");
    }
    if (verb == QLatin1String("unplug")) {
        unplug();
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("plug")) {
        plug();
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("replug")) {
        replug();
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("generation")) {
        Generation g;
        if (w.size() != 2 || !parseGeneration(w[1], &g))
            return QStringLiteral("error: generation older|middle|newer");
        m_model.setGeneration(g);
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("firmware")) {
        const QStringList parts = w.value(1).split(QLatin1Char('.'));
        bool a = false, b = false;
        const int major = parts.value(0).toInt(&a), minor = parts.value(1).toInt(&b);
        if (parts.size() != 2 || !a || !b)
            return QStringLiteral("error: firmware <major>.<minor>");
        m_model.setFirmware(major, minor);
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("otherbase")) {
        if (w.size() == 2 && w[1].toLower() == QLatin1String("none")) {
            m_model.setOtherBase(QString(), QString());
            return QStringLiteral("ok");
        }
        if (w.size() < 3 || w[1].size() != 2)
            return QStringLiteral("error: otherbase <pair> <text> | otherbase none");
        m_model.setOtherBase(w[1], w.mid(2).join(QLatin1Char(' ')));
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("raw")) {
        const QByteArray bytes = QByteArray::fromHex(w.mid(1).join(QString()).toLatin1());
        if (bytes.isEmpty() || bytes.size() > int(vottlehid::kReportSize))
            return QStringLiteral("error: raw <up to 64 hexadecimal bytes>");
        injectReport(bytes);
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("burst")) {
        int n = 0;
        if (!number(1, &n) || n > 10000)
            return QStringLiteral("error: burst <n>");
        m_model.burst(n);
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("fault")) {
        Faults &f = m_model.faults();
        const QString kind = w.value(1).toLower();
        if (kind == QLatin1String("clear")) {
            f = Faults();
            return QStringLiteral("ok");
        }
        if (kind == QLatin1String("silent")) {
            f.neverConfirm = w.value(2).toLower() != QLatin1String("off");
            return QStringLiteral("ok");
        }
        int n = 0;
        if (!number(2, &n))
            return QStringLiteral("error: fault <kind> <n>");
        int *counter = kind == QLatin1String("refuse")      ? &f.refuseSends
                       : kind == QLatin1String("noecho")    ? &f.missingEchoes
                       : kind == QLatin1String("wrongecho") ? &f.wrongEchoes
                       : kind == QLatin1String("seqskip")   ? &f.sequenceSkips
                       : kind == QLatin1String("checksum")  ? &f.checksumErrors
                       : kind == QLatin1String("repeat")    ? &f.repeatedReports
                       : kind == QLatin1String("nostats")   ? &f.missingStatistics
                                                            : nullptr;
        if (!counter)
            return QStringLiteral("error: unknown fault ") + kind;
        *counter = n;
        return QStringLiteral("ok");
    }
    return QStringLiteral("error: unknown command ") + verb + QStringLiteral(" (try help)");
}

} // namespace basesim
