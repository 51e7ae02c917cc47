#include "instructor/scripting/ScriptTables.h"

#include "common/base/CSV.h"
#include "framework/core/Text.h"
#include "instructor/scripting/Sandbox.h"
#include "instructor/scripting/ScriptContext.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include <sys/stat.h>
#include <vector>

namespace instructor {

namespace {

const CSV::CsvDialect &tableDialect()
{
    static const CSV::CsvDialect dialect = CSV::CsvDialect::keyValue(CSV::CsvDialect::instructor());
    return dialect;
}

bool isSettings(const QString &normalised)
{
    return fw::equals(normalised, QStringLiteral("Settings"));
}

bool isEnvironment(const QString &normalised)
{
    return fw::equals(normalised, QStringLiteral("Environment"));
}

} // namespace

QString ScriptTables::normalisedName(const QString &name)
{
    const QString trimmed = fw::trim(name);
    return trimmed.isEmpty() ? QStringLiteral("Environment") : trimmed;
}

QString ScriptTables::fileText(const fw::Dictionary &dict)
{
    return CSV::CSVString(dict, tableDialect());
}

void ScriptTables::readFileText(fw::Dictionary &dict, const QString &text)
{
    CSV::setCSVString(dict, text, tableDialect());
}

fw::FolderItem ScriptTables::tableFile(const QString &name) const
{
    const fw::FolderItem course = m_services && m_services->courseFolder ? m_services->courseFolder() : fw::FolderItem();
    const QString file = Sandbox::reducedName(normalisedName(name) + QStringLiteral(".csv"));
    const fw::FolderItem sandbox = course.isNull() ? fw::FolderItem() : Sandbox::folder(course);
    if (sandbox.isNull() || file.isEmpty())
        return {};
    return sandbox.child(file);
}

void ScriptMemory::take(std::size_t bytes)
{
    if (bytes > available())
        throw fw::script::ScriptException(QStringLiteral("not enough memory"));
    m_held += bytes;
}

std::size_t ScriptMemory::entryBytes(const fw::Variant &key, const fw::Variant &value)
{
    // The entry, its two variants, their texts' headers and allocations and the index node: about
    // 200 bytes as measured (a table of 600,000 short entries took 150 MB).
    constexpr std::size_t entry = 192;
    auto bytes = [](const fw::Variant &v) -> std::size_t {
        return v.type() == fw::Variant::Type::Text ? static_cast<std::size_t>(v.toText().size()) * 2 : 0;
    };
    return entry + bytes(key) + bytes(value);
}

std::size_t ScriptMemory::dictionaryBytes(const fw::Dictionary &dict)
{
    std::size_t bytes = 0;
    for (qsizetype i = 0; i < dict.count(); ++i)
        bytes += entryBytes(dict.key(i), dict.valueAt(i));
    return bytes;
}

fw::Dictionary &ScriptTables::table(const QString &name)
{
    return cached(name).dict;
}

namespace {

// What tells one state of a table file from another: a read refused for its size is not tried
// again until the file is changed or replaced.
ScriptTables::FileState fileState(const fw::FolderItem &course, const QString &file)
{
    ScriptTables::FileState state;
    const fw::FolderItem sandbox = course.isNull() ? fw::FolderItem() : Sandbox::folder(course);
    struct stat st;
    if (!sandbox.isNull()
        && ::lstat(QFile::encodeName(sandbox.path() + QLatin1Char('/') + file).constData(), &st) == 0) {
        state.device = static_cast<std::uint64_t>(st.st_dev);
        state.inode = static_cast<std::uint64_t>(st.st_ino);
        state.size = static_cast<std::int64_t>(st.st_size);
        state.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return state;
}

} // namespace

ScriptTables::Cached &ScriptTables::cached(const QString &name)
{
    const QString normalised = normalisedName(name);
    const QString key = cacheKey(normalised);
    const fw::FolderItem course = m_services && m_services->courseFolder ? m_services->courseFolder() : fw::FolderItem();
    followCourse(course);
    auto found = m_tables.find(key);
    if (found != m_tables.end())
        return found->second;
    const QString file = course.isNull() ? QString() : Sandbox::reducedName(normalised + QStringLiteral(".csv"));
    // A file refused before, unchanged since, is refused again without being read.
    FileState state;
    // Kept by file (tables of several names can share one), so at most one per file and way
    // of reading it.
    const QString refusedKey = file + (isEnvironment(normalised) ? QStringLiteral("\n$") : QString());
    if (!file.isEmpty()) {
        state = fileState(course, file);
        const auto refused = m_refused.find(refusedKey);
        if (refused != m_refused.end() && refused->second.state == state)
            throw fw::script::ScriptException(refused->second.message);
        m_refused.erase(refusedKey);
    }
    const auto refuse = [&](const QString &message) {
        if (!file.isEmpty())
            m_refused[refusedKey] = Refused{state, message};
        return fw::script::ScriptException(message);
    };
    Cached loaded;
    // The name is kept with the table.
    loaded.bytes = ScriptMemory::entryBytes(fw::Variant(normalised), fw::Variant());
    if (!file.isEmpty()) {
        // Read whole: a file longer than the scripts may keep in all is refused unread.
        const Sandbox::ReadResult bytes = Sandbox::read(
            course, file, 0, static_cast<qint64>(m_memory->limit - std::min(m_memory->limit, m_memory->held())));
        if (bytes.tooLarge)
            throw refuse(QStringLiteral("not enough memory"));
        const QString text = QString::fromUtf8(bytes.bytes);
        // Entry by entry, counted as they come: a file that holds more than the scripts may
        // keep is refused once the count passes the room left, without reading the rest.
        const std::size_t room = m_memory->available();
        int records = 0;
        bool over = false;
        CSV::readKeyValues(text, tableDialect(), [&](const fw::Variant &k, const fw::Variant &v) {
            if (++records % 4096 == 0 && m_memory->luaState)
                fw::script::checkTime(m_memory->luaState);
            const fw::Variant *old = loaded.dict.find(k);
            if (old)
                loaded.bytes -= std::min(loaded.bytes, ScriptMemory::entryBytes(k, *old));
            loaded.bytes += ScriptMemory::entryBytes(k, v);
            if (loaded.bytes > room) {
                over = true;
                return false;
            }
            loaded.dict.setValue(k, v);
            return true;
        });
        if (over)
            throw refuse(QStringLiteral("not enough memory"));
    }
    if (isEnvironment(normalised)) {
        SubstitutionLimits limits;
        limits.maxTotalLength = static_cast<std::int64_t>(m_memory->available() / 2);
        switch (substituteVariables(loaded.dict, limits)) {
        case Substitution::Complete: break;
        case Substitution::OverMemory: throw refuse(QStringLiteral("not enough memory"));
        case Substitution::OverWork: throw refuse(QStringLiteral("the environment's references take too long to resolve"));
        }
        loaded.bytes = ScriptMemory::entryBytes(fw::Variant(normalised), fw::Variant())
                       + ScriptMemory::dictionaryBytes(loaded.dict);
    }
    if (loaded.bytes > m_memory->available())
        throw refuse(QStringLiteral("not enough memory"));
    m_memory->take(loaded.bytes);
    return m_tables.emplace(key, std::move(loaded)).first->second;
}

void ScriptTables::followCourse(const fw::FolderItem &course)
{
    const QString path = course.isNull() ? QString() : course.path();
    if (path == m_tablesCourse)
        return;
    for (const auto &[key, table] : m_tables)
        m_memory->give(table.bytes);
    m_tables.clear();
    m_refused.clear();
    m_tablesCourse = path;
}

void ScriptTables::tableReset(const QString &name)
{
    auto found = m_tables.find(cacheKey(normalisedName(name)));
    if (found == m_tables.end())
        return;
    m_memory->give(found->second.bytes);
    m_tables.erase(found);
}

fw::Variant ScriptTables::tableValue(const QString &name, const QString &key, const fw::Variant &defaultValue)
{
    const QString normalised = normalisedName(name);
    if (isSettings(normalised)) {
        if (!m_services || !m_services->settingsValue)
            return defaultValue;
        return m_services->settingsValue(key, defaultValue);
    }
    return table(normalised).value(key, defaultValue);
}

void ScriptTables::setTableValue(const QString &name, const QString &key, const fw::Variant &value)
{
    const QString normalised = normalisedName(name);
    if (isSettings(normalised)) {
        if (!m_services || !m_services->setSettingsValue)
            return;
        // What scripts put into the course settings stays for the program's run: counted too.
        const fw::Variant old = m_services->settingsValue ? m_services->settingsValue(key, fw::Variant()) : fw::Variant();
        const std::size_t was = old.isNil() ? 0 : std::min(ScriptMemory::entryBytes(key, old), m_settingsBytes);
        const std::size_t now = ScriptMemory::entryBytes(key, value);
        m_memory->change(was, now);
        m_settingsBytes = m_settingsBytes - was + now;
        m_services->setSettingsValue(key, value);
        return;
    }
    Cached &table = cached(normalised);
    const fw::Variant *old = table.dict.find(key);
    const std::size_t was = old ? ScriptMemory::entryBytes(key, *old) : 0;
    const std::size_t now = ScriptMemory::entryBytes(key, value);
    m_memory->change(was, now);
    table.dict.setValue(key, value);
    table.bytes = table.bytes - std::min(was, table.bytes) + now;
}

QString ScriptTables::tableString(const QString &name)
{
    QString text = fileText(table(name));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\t"));
    return text;
}

bool ScriptTables::saveTable(const QString &name)
{
    const fw::Dictionary &dict = table(name);
    const fw::FolderItem course = m_services && m_services->courseFolder ? m_services->courseFolder() : fw::FolderItem();
    const QString file = Sandbox::reducedName(normalisedName(name) + QStringLiteral(".csv"));
    if (course.isNull() || file.isEmpty())
        return false;
    // Replaced inside the Sandbox: a link or a FIFO under the name is refused, never followed.
    return Sandbox::replace(course, file, fileText(dict).toUtf8());
}

namespace {

// A text folded for case-blind matching, unit for unit (so positions match the text's own).
QString folded(const QString &text)
{
    QString out = text;
    char16_t *units = reinterpret_cast<char16_t *>(out.data());
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (QChar::isHighSurrogate(units[i]) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(units[i], units[i + 1]));
            if (QChar::requiresSurrogates(folded)) {
                units[i] = QChar::highSurrogate(folded);
                units[i + 1] = QChar::lowSurrogate(folded);
            }
            ++i;
        } else {
            units[i] = static_cast<char16_t>(QChar::toCaseFolded(static_cast<char32_t>(units[i])));
        }
    }
    return out;
}

// The entries' names, folded, as a tree of their units: at a "$" the walk finds every name
// that the text there begins with.
class NameTree
{
public:
    void add(const QString &name, qsizetype index)
    {
        int node = 0;
        for (QChar unit : name) {
            const std::uint64_t edge = (static_cast<std::uint64_t>(node) << 16) | unit.unicode();
            auto found = m_edges.find(edge);
            if (found == m_edges.end()) {
                found = m_edges.emplace(edge, static_cast<int>(m_first.size())).first;
                m_first.push_back(-1);
            }
            node = found->second;
        }
        if (m_first[static_cast<std::size_t>(node)] < 0)
            m_first[static_cast<std::size_t>(node)] = index; // the first entry of that name
        m_longest = std::max(m_longest, name.size());
    }
    // The entry that takes a reference starting with the "$" at `at` (the one first in key
    // order among the names the text there begins with) and the length of its name; -1 when
    // there is none. `steps` counts the units looked at.
    std::pair<qsizetype, qsizetype> match(const QString &text, qsizetype at, std::int64_t &steps) const
    {
        qsizetype best = -1, bestLength = 0;
        int node = 0;
        for (qsizetype i = at + 1; i < text.size(); ++i) {
            ++steps;
            auto found = m_edges.find((static_cast<std::uint64_t>(node) << 16) | text.at(i).unicode());
            if (found == m_edges.end())
                break;
            node = found->second;
            const qsizetype first = m_first[static_cast<std::size_t>(node)];
            if (first >= 0 && (best < 0 || first < best)) {
                best = first;
                bestLength = i - at;
            }
        }
        return {best, bestLength};
    }
    qsizetype longest() const { return m_longest; }

private:
    std::unordered_map<std::uint64_t, int> m_edges;
    std::vector<qsizetype> m_first{-1};
    qsizetype m_longest = 0;
};

} // namespace

ScriptTables::Substitution ScriptTables::substituteVariables(fw::Dictionary &dict, const SubstitutionLimits &limits,
                                                             qsizetype *cycles)
{
    if (cycles)
        *cycles = 0;
    const qsizetype n = dict.count();
    std::vector<QString> names(static_cast<std::size_t>(n)), values(static_cast<std::size_t>(n)),
        foldedValues(static_cast<std::size_t>(n));
    NameTree tree;
    std::int64_t total = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto at = static_cast<std::size_t>(i);
        names[at] = dict.key(i).toText();
        values[at] = dict.valueAt(i).toText();
        foldedValues[at] = folded(values[at]);
        total += values[at].size();
        if (!names[at].isEmpty())
            tree.add(folded(names[at]), i);
    }
    // Each value is resolved once, the values it refers to first: a reference gives way to the
    // referred entry's resolved value, and the text around it is looked at again where a name
    // could now run across the seam. A reference back to a value being resolved (a cycle, or
    // PATH = "$PATH:/bin") stays as it is. The work and the text made are counted.
    enum State : unsigned char { Open, Resolving, Done };
    std::vector<State> state(static_cast<std::size_t>(n), Open);
    struct Frame {
        qsizetype index;
        qsizetype cursor = 0;
        // The last resolved value put in, at [seamFrom, seamTo): up to its end only a name that
        // runs across one of its two seams is new (what lies inside it stays as it is).
        qsizetype seamFrom = -1, seamTo = -1;
        qsizetype pendingAt = -1, pendingLength = 0, pendingEntry = -1;
    };
    std::vector<Frame> stack;
    std::int64_t work = 0;
    const qsizetype back = tree.longest();
    Substitution outcome = Substitution::Complete;
    for (qsizetype root = 0; root < n && outcome == Substitution::Complete; ++root) {
        if (state[static_cast<std::size_t>(root)] != Open)
            continue;
        state[static_cast<std::size_t>(root)] = Resolving;
        stack.push_back(Frame{root});
        while (!stack.empty() && outcome == Substitution::Complete) {
            Frame &frame = stack.back();
            QString &text = values[static_cast<std::size_t>(frame.index)];
            QString &fold = foldedValues[static_cast<std::size_t>(frame.index)];
            if (frame.pendingEntry >= 0) {
                // The referred value is resolved now: put it in place of the reference.
                const auto entry = static_cast<std::size_t>(frame.pendingEntry);
                const QString &with = values[entry];
                const qsizetype at = frame.pendingAt, length = frame.pendingLength + 1;
                frame.pendingEntry = -1;
                if (text.size() - length + with.size() > maxSubstitutedValue) {
                    frame.cursor = at + 1; // a value that would grow past the limit keeps its reference
                    continue;
                }
                total += with.size() - length;
                work += text.size() + with.size();
                if (total > limits.maxTotalLength) {
                    outcome = Substitution::OverMemory;
                    break;
                }
                text.replace(at, length, with);
                fold.replace(at, length, foldedValues[entry]);
                frame.seamFrom = at;
                frame.seamTo = at + with.size();
                frame.cursor = std::max<qsizetype>(0, at - back);
                continue;
            }
            if (work > limits.maxWork) {
                outcome = Substitution::OverWork;
                break;
            }
            qsizetype at = fold.indexOf(QLatin1Char('$'), frame.cursor);
            if (at >= frame.seamFrom && at < frame.seamTo - back)
                at = fold.indexOf(QLatin1Char('$'), frame.seamTo - back); // wholly inside: skipped
            work += (at < 0 ? fold.size() : at) - frame.cursor + 1;
            if (at < 0) {
                state[static_cast<std::size_t>(frame.index)] = Done;
                stack.pop_back();
                continue;
            }
            const auto [entry, length] = tree.match(fold, at, work);
            frame.cursor = at + 1;
            if (at < frame.seamTo) {
                const qsizetype end = at + 1 + length;
                if (at < frame.seamFrom ? end <= frame.seamFrom : end <= frame.seamTo)
                    continue; // looked at before, or inside the value put in
            } else {
                frame.seamFrom = frame.seamTo = -1;
            }
            if (entry < 0)
                continue; // no entry of that name: the reference stays
            if (state[static_cast<std::size_t>(entry)] == Resolving) {
                if (cycles)
                    ++*cycles;
                continue; // it would close a cycle: the reference stays
            }
            frame.pendingAt = at;
            frame.pendingLength = length;
            frame.pendingEntry = entry;
            if (state[static_cast<std::size_t>(entry)] == Open) {
                state[static_cast<std::size_t>(entry)] = Resolving;
                stack.push_back(Frame{entry}); // frame is not used past this point
            }
        }
    }
    stack.clear();
    if (outcome != Substitution::Complete)
        return outcome;
    for (qsizetype i = 0; i < n; ++i)
        dict.setValue(names[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(i)]);
    return outcome;
}

} // namespace instructor
