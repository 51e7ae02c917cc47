#include "common/base/Preferences.h"

#include "common/base/CourseFileLock.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace Preferences {

namespace {

const QString kSessionPoints = QStringLiteral("SessionPoints");
const QString kPerformanceMaxPoints = QStringLiteral("PerformanceMaxPoints");
const QString kTimerMode = QStringLiteral("TimerMode");
const QString kTimer = QStringLiteral("Timer");

fw::Variant key(const QString &name)
{
    return fw::Variant(name);
}

// Exactly the same setting value: same kind and same value (texts compared with case).
bool sameValue(const fw::Variant &a, const fw::Variant &b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case fw::Variant::Type::Nil:
        return true;
    case fw::Variant::Type::Text:
        return fw::equalsExact(a.toText(), b.toText());
    case fw::Variant::Type::Date:
        return a.toDate() == b.toDate(); // both hold a date
    case fw::Variant::Type::Bool:
        return a.toBool() == b.toBool();
    case fw::Variant::Type::Int32:
    case fw::Variant::Type::Int64:
    case fw::Variant::Type::Double:
        return a.toDouble() == b.toDouble();
    default:
        return fw::equalsExact(a.toText(), b.toText());
    }
}

bool isNumber(const fw::Variant &v)
{
    return v.isNumber();
}

// A setting as a 32-bit integer: numbers truncate, texts give the number they begin with.
std::int32_t settingInt(const fw::Variant &v)
{
    if (isNumber(v))
        return fw::toInt32(v.toDouble());
    return fw::toInt32(fw::val(v.toText()));
}

// Present in the dictionary (presence and value).
struct Entry
{
    bool present = false;
    fw::Variant value;
};

Entry entry(const fw::Dictionary &dict, const fw::Variant &k)
{
    if (!dict.hasKey(k))
        return {};
    return {true, dict.value(k)};
}

bool sameEntry(const Entry &a, const Entry &b)
{
    return a.present == b.present && (!a.present || sameValue(a.value, b.value));
}

void apply(fw::Dictionary &dict, const fw::Variant &k, const Entry &e)
{
    if (e.present)
        dict.setValue(k, e.value);
    else
        dict.remove(k);
}

// Result of reading a settings file without migration.
struct FileRead
{
    bool ok = false;
    fw::Dictionary dict;
    QString error;
};

FileRead readSettingsFile(const fw::FolderItem &file, const CSV::CsvDialect &dialect)
{
    FileRead r;
    if (file.isNull()) {
        r.error = QStringLiteral("No course folder is open");
        return r;
    }
    fw::IoResult<QByteArray> bytes = fw::readBytes(file);
    if (!bytes.ok()) {
        // Missing: no settings yet. Any other failure (a folder that may not be searched,
        // say) is a failed read, never an empty file.
        r.ok = bytes.status().code() == ENOENT;
        if (!r.ok)
            r.error = bytes.errorMessage();
        return r;
    }
    // A spreadsheet may have saved the file with a UTF-8 byte-order mark: it is no part of
    // the first key. (The file is always written without one.)
    QByteArrayView content(bytes.value());
    if (content.startsWith("\xEF\xBB\xBF"))
        content = content.sliced(3);
    CSV::setCSVString(r.dict, fw::decodeUtf8(content), dialect);
    CSV::takeAsWritten(r.dict);
    r.ok = true;
    return r;
}

fw::IoStatus writeSettingsFile(const fw::FolderItem &file, const fw::Dictionary &dict,
                               const CSV::CsvDialect &dialect)
{
    fw::WriteOptions options;
    options.createParents = true;
    return fw::writeBytes(file, fw::encodeUtf8(CSV::CSVString(dict, dialect)), options);
}

// Sets one value in the settings file as it now stands (the rest of the file kept): reads it,
// changes the value and writes it back. The reason when it failed, nothing when it worked.
std::optional<QString> saveOneValue(const fw::FolderItem &file, const QString &k, const fw::Variant &value,
                                    const CSV::CsvDialect &dialect)
{
    // The other programs of the course save the file too: its reading and the write are one
    // step under the course's lock.
    const CourseFileLock::Lock lock(file);
    FileRead current = readSettingsFile(file, dialect);
    if (!current.ok)
        return current.error;
    current.dict.setValue(key(k), value);
    const fw::IoStatus written = writeSettingsFile(file, current.dict, dialect);
    if (!written.ok())
        return written.message();
    return std::nullopt;
}

} // namespace

// ---- profiles -------------------------------------------------------------------------------

SettingsProfile SettingsProfile::gradebook()
{
    SettingsProfile p;
    p.dialect = CSV::CsvDialect::settings(CSV::CsvDialect::gradebook());
    p.cmsCompareTrimmed = false;
    p.migrateCountDown = true;
    p.timerModeRule = TimerModeRule::WhenTimerPresent;
    p.countUpTimerValue = fw::Variant(0);
    return p;
}

SettingsProfile SettingsProfile::instructor(std::function<QString()> currentCourseName)
{
    SettingsProfile p;
    p.dialect = CSV::CsvDialect::settings(CSV::CsvDialect::instructor());
    p.cmsCompareTrimmed = true;
    p.currentCourseName = std::move(currentCourseName);
    p.participationRequirementDefault = 1;
    p.chartTypeDefault = 1;
    p.fixFrequencyAlert = true;
    p.migrateCountDown = false;
    p.timerModeRule = TimerModeRule::WhenAbsent;
    p.countUpTimerValue = fw::Variant(QString());
    return p;
}

// ---- the store ------------------------------------------------------------------------------

// What this run knows of the file: memory as it was loaded (after the migration), kept up to
// date by single-value saves, and the keys this run has written with a whole save. A key
// belongs to this run once memory differs from its loaded value at a save, or once a save
// wrote it in its older form ("PerformanceMaxPoints" -1 for "Sum", "Timer" for "Up"); from
// then on every whole save writes memory's entry for it, so that the file follows memory
// however often a value changes and changes back.
struct SettingsStore::Snapshot
{
    fw::Dictionary loaded;
    fw::Dictionary owned; // key -> nil: a set with the dictionary's case-blind keys
};

// The values the program set for itself, each with the value it stands in front of (its own
// value: what memory held when it was set, or what a reload of the same course read).
struct SettingsStore::Passing
{
    struct Value
    {
        QString key;
        Entry own;
        fw::Variant value;
        PassingUntil until = PassingUntil::PollEnds;
    };
    fw::FolderItem file; // the course they were set on
    std::vector<Value> values;

    Value *find(const QString &k)
    {
        for (Value &v : values)
            if (fw::equals(v.key, k))
                return &v;
        return nullptr;
    }
};

namespace {

// Memory still holds the passing value (nothing gave the key a value of its own since).
bool stillPassing(const fw::Dictionary &dict, const QString &k, const fw::Variant &value)
{
    return sameEntry(entry(dict, key(k)), Entry{true, value});
}

} // namespace

SettingsStore::SettingsStore(SettingsProfile profile, FileLocator locator)
    : m_profile(std::move(profile)), m_locator(std::move(locator))
{
}

SettingsStore::~SettingsStore() = default;

fw::FolderItem SettingsStore::PrefsFile() const
{
    return m_locator ? m_locator() : fw::FolderItem();
}

void SettingsStore::ensureLoaded()
{
    if (m_state != LoadState::NotLoaded) {
        // The cache belongs to the course it was read from: once another course is open, its
        // settings are read afresh (memory-only changes of the course left go with the cache,
        // as a PrefsClose drops them).
        if (PrefsFile() == m_loadedFile)
            return;
        PrefsRevert();
    }
    const fw::FolderItem file = PrefsFile();
    FileRead read = readSettingsFile(file, m_profile.dialect);
    fw::Dictionary loaded;
    // A file that could not be read gives no settings at all: the callers' defaults answer,
    // not the migration's.
    if (read.ok) {
        loaded = std::move(read.dict);
        fixIncomingPrefs(loaded, m_profile);
    }

    auto base = std::make_unique<Snapshot>();
    base->loaded = loaded;

    // The dictionary becomes the cached one only now that it is complete.
    m_dict = std::move(loaded);
    m_base = std::move(base);
    m_loadedFile = file;
    // Passing values stand over the course's values as read now; another course has none.
    if (m_passing && m_passing->file == file) {
        for (Passing::Value &v : m_passing->values) {
            v.own = entry(m_dict, key(v.key));
            m_dict.setValue(key(v.key), v.value);
        }
    } else {
        m_passing.reset();
    }
    m_state = read.ok ? LoadState::Loaded : LoadState::LoadFailed;
    m_loadError = read.ok ? QString() : read.error;
    if (!read.ok)
        m_lastError = read.error;
}

fw::Dictionary &SettingsStore::PrefsDictionary(bool reload)
{
    if (reload)
        PrefsRevert();
    ensureLoaded();
    return m_dict;
}

fw::Variant SettingsStore::PrefsValue(const QString &k, const fw::Variant &defaultValue)
{
    ensureLoaded();
    return m_dict.value(key(k), defaultValue);
}

QString SettingsStore::PrefsString(const QString &k)
{
    const fw::Variant v = PrefsValue(k, fw::Variant(QString()));
    return v.isNil() ? QString() : v.toText();
}

void SettingsStore::PrefsSetValue(const QString &k, const fw::Variant &value)
{
    ensureLoaded();
    m_dict.setValue(key(k), value);
    dropPassing(k);
}

void SettingsStore::PrefsSetPassingValue(const QString &k, const fw::Variant &value, PassingUntil until)
{
    ensureLoaded();
    if (!m_passing || m_passing->file != m_loadedFile) {
        m_passing = std::make_unique<Passing>();
        m_passing->file = m_loadedFile;
    }
    Passing::Value *v = m_passing->find(k);
    if (!v) {
        m_passing->values.push_back({k, entry(m_dict, key(k)), value, until});
    } else {
        // A value given to the key meanwhile is the one that comes back.
        if (!stillPassing(m_dict, v->key, v->value))
            v->own = entry(m_dict, key(k));
        v->value = value;
        v->until = until;
    }
    m_dict.setValue(key(k), value);
}

void SettingsStore::PrefsEndPassingValues()
{
    if (!m_passing)
        return;
    auto &values = m_passing->values;
    for (auto it = values.begin(); it != values.end();) {
        if (it->until != PassingUntil::PollEnds) {
            ++it;
            continue;
        }
        if (m_state != LoadState::NotLoaded && stillPassing(m_dict, it->key, it->value))
            apply(m_dict, key(it->key), it->own);
        it = values.erase(it);
    }
}

void SettingsStore::dropPassing(const QString &k)
{
    if (!m_passing)
        return;
    auto &values = m_passing->values;
    values.erase(std::remove_if(values.begin(), values.end(), [&](const Passing::Value &v) { return fw::equals(v.key, k); }),
                 values.end());
}

// Memory as a save sees it: every key that still holds a passing value holds its own value.
fw::Dictionary SettingsStore::withOwnValues() const
{
    fw::Dictionary memory = m_dict;
    if (m_passing)
        for (const Passing::Value &v : m_passing->values)
            if (stillPassing(m_dict, v.key, v.value))
                apply(memory, key(v.key), v.own);
    return memory;
}

bool SettingsStore::fail(const QString &message)
{
    m_lastError = message;
    if (m_profile.reportFailure && message != m_lastReported) {
        m_lastReported = message;
        m_profile.reportFailure(message);
    }
    return false;
}

bool SettingsStore::PrefsSave()
{
    ensureLoaded();
    const fw::FolderItem file = m_loadedFile;
    if (file.isNull())
        return fail(QStringLiteral("The settings were not saved: no course folder is open"));
    if (m_state == LoadState::LoadFailed)
        return fail(QStringLiteral("The settings were not saved: they could not be read (%1)").arg(m_loadError));

    // What the file holds now (another program may have written it since the load), as a
    // load would see it: keys this run leaves alone take the migration of what is there now,
    // never a value derived from what was there at the load. The reading and the write are one
    // step under the course's lock, so that another program's save cannot fall between them.
    const CourseFileLock::Lock lock(file);
    FileRead current = readSettingsFile(file, m_profile.dialect);
    if (!current.ok)
        return fail(QStringLiteral("The settings were not saved: %1").arg(current.error));
    fw::Dictionary merged = std::move(current.dict);
    fixIncomingPrefs(merged, m_profile);

    // This run's keys: those written before and those memory has changed since the load.
    // Passing values are none of them: memory is taken with the own values they stand over.
    const fw::Dictionary memory = withOwnValues();
    fw::Dictionary owned = m_base->owned;
    for (qsizetype i = 0; i < memory.count(); ++i) {
        const fw::Variant k = memory.key(i);
        if (!sameEntry(entry(memory, k), entry(m_base->loaded, k)))
            owned.setValue(k, fw::Variant());
    }
    for (qsizetype i = 0; i < m_base->loaded.count(); ++i) {
        if (!memory.hasKey(m_base->loaded.key(i)))
            owned.setValue(m_base->loaded.key(i), fw::Variant());
    }
    for (qsizetype i = 0; i < owned.count(); ++i)
        apply(merged, owned.key(i), entry(memory, owned.key(i)));

    // The older forms of the two memory-only settings, beside them.
    if (merged.hasKey(key(kSessionPoints))
        && fw::equals(merged.value(key(kSessionPoints)).toText(), QStringLiteral("Sum"))) {
        merged.setValue(key(kPerformanceMaxPoints), fw::Variant(-1));
        owned.setValue(key(kPerformanceMaxPoints), fw::Variant());
    }
    if (merged.hasKey(key(kTimerMode))
        && fw::equals(merged.value(key(kTimerMode)).toText(), QStringLiteral("Up"))) {
        merged.setValue(key(kTimer), m_profile.countUpTimerValue);
        owned.setValue(key(kTimer), fw::Variant());
    }

    const fw::IoStatus written = writeSettingsFile(file, merged, m_profile.dialect);
    if (!written.ok())
        return fail(QStringLiteral("The settings were not saved: %1").arg(written.message()));

    m_base->owned = std::move(owned);
    m_lastError.clear();
    m_lastReported.clear();
    return true;
}

bool SettingsStore::PrefsSaveSingleValue(const QString &k, const fw::Variant &value)
{
    ensureLoaded();
    if (const fw::Variant *stored = m_dict.find(key(k)); stored && *stored == value) // texts compare case-blind
        return true;
    m_dict.setValue(key(k), value);
    dropPassing(k);
    if (DontSavePrefs)
        return true;
    const fw::FolderItem file = m_loadedFile;
    if (file.isNull())
        return fail(QStringLiteral("The setting %1 was not saved: no course folder is open").arg(k));
    if (m_state == LoadState::LoadFailed)
        return fail(QStringLiteral("The setting %1 was not saved: the settings could not be read (%2)").arg(k, m_loadError));
    if (const auto error = saveOneValue(file, k, value, m_profile.dialect))
        return fail(QStringLiteral("The setting %1 was not saved: %2").arg(k, *error));
    // The file now holds memory's value: the key is as good as loaded.
    m_base->loaded.setValue(key(k), value);
    m_base->owned.remove(key(k));
    m_lastReported.clear();
    return true;
}

bool SettingsStore::PrefsSaveSingleValueGivenFile(const QString &k, const fw::Variant &value,
                                                  const fw::FolderItem &file)
{
    if (const auto error = saveOneValue(file, k, value, m_profile.dialect))
        return fail(QStringLiteral("The setting %1 was not saved: %2").arg(k, *error));
    const fw::FolderItem own = m_state == LoadState::NotLoaded ? PrefsFile() : m_loadedFile;
    if (!own.isNull() && own == file) {
        ensureLoaded();
        m_dict.setValue(key(k), value);
        dropPassing(k);
        m_base->loaded.setValue(key(k), value);
        m_base->owned.remove(key(k));
    }
    return true;
}

void SettingsStore::PrefsRevert()
{
    m_state = LoadState::NotLoaded;
    m_dict = fw::Dictionary();
    m_base.reset();
    m_loadedFile = fw::FolderItem();
}

double SettingsStore::timerLengthSeconds(const fw::Variant &value)
{
    if (value.isNil())
        return 0;
    if (isNumber(value))
        return value.toDouble();
    const QString text = fw::trim(value.toText());
    if (!text.contains(QLatin1Char(':')))
        return fw::val(text);
    const QStringList parts = fw::split(text, QStringLiteral(":"));
    double seconds = fw::val(fw::trim(parts.at(0))) * 60;
    const double rest = fw::val(fw::trim(parts.at(1)));
    if (rest > 0)
        seconds += rest;
    return seconds;
}

// ---- migration ------------------------------------------------------------------------------

void SettingsStore::fixIncomingPrefs(fw::Dictionary &dict, const SettingsProfile &profile)
{
    auto has = [&](const QString &k) { return dict.hasKey(key(k)); };
    auto get = [&](const QString &k) { return dict.value(key(k)); };
    auto set = [&](const QString &k, const fw::Variant &v) { dict.setValue(key(k), v); };
    auto textIs = [](const fw::Variant &v, const char *word) {
        return fw::equals(v.toText(), QString::fromLatin1(word));
    };

    // 1. Old names of course management systems.
    if (has(QStringLiteral("CMS"))) {
        static const char *const rules[][2] = {
            {"Web CT", "Web CT V"},         {"Blackboard", "BB"},
            {"BB7.3", "BB"},                {"WebCT CE", "Web CT CE 4.1"},
            {"Sakai", "SAKAI"},             {"Web CT CE 6.1", "Web CT CE 4.1"},
            {"WebCT Vista 8", "Web CT V"},
        };
        for (const auto &rule : rules) {
            QString current = get(QStringLiteral("CMS")).toText();
            if (profile.cmsCompareTrimmed)
                current = fw::trim(current);
            if (fw::equals(current, QString::fromLatin1(rule[0])))
                set(QStringLiteral("CMS"), fw::Variant(QString::fromLatin1(rule[1])));
        }
    }

    // 2. The course's name, when the program knows it.
    if (profile.currentCourseName) {
        const QString courseName = QStringLiteral("CourseName");
        if (!has(courseName) || fw::trim(get(courseName).toText()).isEmpty())
            set(courseName, fw::Variant(fw::trim(profile.currentCourseName())));
    }

    // 3. The old point cap.
    if (has(QStringLiteral("MaxPoints"))) {
        if (!has(kPerformanceMaxPoints))
            set(kPerformanceMaxPoints, fw::Variant(settingInt(get(QStringLiteral("MaxPoints")))));
        dict.remove(key(QStringLiteral("MaxPoints")));
    }

    // 4. The point limit.
    if (!has(kSessionPoints)) {
        const std::int32_t cap = has(kPerformanceMaxPoints) ? settingInt(get(kPerformanceMaxPoints)) : 0;
        if (cap > 0) {
            set(kSessionPoints, fw::Variant(QStringLiteral("Max")));
        } else {
            set(kSessionPoints, fw::Variant(QStringLiteral("Sum")));
            dict.remove(key(kPerformanceMaxPoints));
        }
    }

    // A setting once stored as a word is stored as the number the word stands for; an absent
    // one takes the profile's default, if it has one.
    auto wordToNumber = [&](const QString &k, std::initializer_list<std::pair<const char *, int>> words,
                            const std::optional<int> &absentDefault) {
        if (!has(k)) {
            if (absentDefault)
                set(k, fw::Variant(*absentDefault));
            return;
        }
        const fw::Variant v = get(k);
        for (const auto &[word, number] : words) {
            if (textIs(v, word)) {
                set(k, fw::Variant(number));
                return;
            }
        }
    };

    // 5. The participation requirement as a number.
    wordToNumber(QStringLiteral("ParticipationRequirement"), {{"Strict", 0}, {"Medium", 1}, {"Lenient", 2}},
                 profile.participationRequirementDefault);

    // 6. The base-frequency notice.
    if (profile.fixFrequencyAlert && has(QStringLiteral("FrequencyAlert"))
        && fw::equals(get(QStringLiteral("FrequencyAlert")).toText(), QStringLiteral("4")))
        set(QStringLiteral("FrequencyAlert"), fw::Variant(QStringLiteral("-1")));

    // 7. The chart type as a number.
    wordToNumber(QStringLiteral("ChartType"), {{"ColoredHistogram", 1}, {"PlainHistogram", 2}, {"Pie", 0}},
                 profile.chartTypeDefault);

    // 8. The old countdown key.
    const QString countDown = QStringLiteral("countDown");
    if (profile.migrateCountDown && has(countDown)) {
        const fw::Variant mode = has(kTimerMode) ? get(kTimerMode) : fw::Variant(QString());
        if (!textIs(mode, "Up"))
            set(kTimer, get(countDown));
        dict.remove(key(countDown));
    }

    // 9. The timer mode, from the countdown length.
    if (has(kTimer)
        && (profile.timerModeRule == TimerModeRule::WhenTimerPresent || !has(kTimerMode))) {
        const bool down = fw::toInt32(timerLengthSeconds(get(kTimer))) != 0;
        set(kTimerMode, fw::Variant(down ? QStringLiteral("Down") : QStringLiteral("Up")));
    }

    // 10. Texts lose white space at both ends (last, so the steps above saw them as stored).
    for (qsizetype i = 0; i < dict.count(); ++i) {
        const fw::Variant v = dict.valueAt(i);
        if (v.type() == fw::Variant::Type::Text) {
            const QString trimmed = fw::trim(v.toText());
            if (trimmed.size() != v.toText().size())
                dict.setValue(dict.key(i), fw::Variant(trimmed));
        }
    }
}

// ---- the program's store --------------------------------------------------------------------

namespace {

std::unique_ptr<SettingsStore> &installed()
{
    static std::unique_ptr<SettingsStore> s;
    return s;
}

} // namespace

void configure(SettingsProfile profile, FileLocator locator)
{
    installed() = std::make_unique<SettingsStore>(std::move(profile), std::move(locator));
}

SettingsStore &store()
{
    if (!installed())
        configure(SettingsProfile::gradebook(), {});
    return *installed();
}

fw::FolderItem PrefsFile() { return store().PrefsFile(); }
fw::Dictionary &PrefsDictionary(bool reload) { return store().PrefsDictionary(reload); }
fw::Variant PrefsValue(const QString &key, const fw::Variant &defaultValue)
{
    return store().PrefsValue(key, defaultValue);
}
QString PrefsString(const QString &key) { return store().PrefsString(key); }
void PrefsSetValue(const QString &key, const fw::Variant &value) { store().PrefsSetValue(key, value); }
void PrefsSetPassingValue(const QString &key, const fw::Variant &value, PassingUntil until)
{
    store().PrefsSetPassingValue(key, value, until);
}
void PrefsEndPassingValues() { store().PrefsEndPassingValues(); }
bool PrefsSave() { return store().PrefsSave(); }
bool PrefsSaveSingleValue(const QString &key, const fw::Variant &value)
{
    return store().PrefsSaveSingleValue(key, value);
}
bool PrefsSaveSingleValueGivenFile(const QString &key, const fw::Variant &value,
                                   const fw::FolderItem &file)
{
    return store().PrefsSaveSingleValueGivenFile(key, value, file);
}
void PrefsRevert() { store().PrefsRevert(); }
void PrefsClose() { store().PrefsClose(); }

} // namespace Preferences
