/*
 * Loads shared libraries and gives each one's entry function a table of C callbacks, through which
 * the library registers classes and global methods. The callbacks are static functions of
 * HostServices; they carry no host pointer and reach the state in PluginHost::Private through
 * PluginHost::instance(). load() sets the current library name, runs the entry function, then
 * keeps the registrations or rolls them back, and shutdown() later calls the kept libraries'
 * shutdown functions. Waits and wake-ups share a separate WaitState, where a wake-up from another
 * thread reaches the main thread as a queued call. ObjectRef and the abi functions turn raw
 * handles into C++ values and back.
 */
#include "framework/plugin/PluginHost.h"

#include "framework/rt/Thread.h"

#include "framework/core/Clock.h"
#include "framework/core/Text.h"
#include "framework/core/Utf8.h"
#include "framework/rt/Events.h"
#include "framework/rt/Timer.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <atomic>
#include <cstring>

// The handles of PluginAbi.h, as the host knows them.
struct fw_plugin_class {
    QString name;
    QString plugin;
    void (*constructor)(fw_plugin_object *) = nullptr;
    void (*destructor)(fw_plugin_object *) = nullptr;
};
// Created by HostServices::newInstance and deleted by HostServices::release when the last
// reference goes. The class pointer is not owned; the class itself belongs to the host's class
// map.
struct fw_plugin_object {
    // Starts at 1, which is the creator's own reference, so a new object is adopted and not
    // retained again.
    std::atomic<int> references{1};
    fw_plugin_class *cls = nullptr;
};
struct fw_plugin_memblock {
    QByteArray bytes;
};
struct fw_plugin_picture {
    QImage image;
};
struct fw_plugin_string {
    QString text;
};
struct fw_plugin_timer {
    fw::Timer timer;
};

namespace fw::plugin {

namespace {

// The wait loops now running (innermost last) and the wake-up hand-over from other threads.
struct WaitState {
    struct Wait {
        // Both this loop and the Wait itself live on the stack of waitForEvents, so the entry in
        // waits has to be removed before that function returns.
        QEventLoop *loop;
        bool woken;
    };
    std::vector<Wait *> waits;
    // True from the first wake() until the main thread has taken up the hand-over; wake() calls in
    // between add nothing to the queue.
    std::atomic<bool> wakePending{false};
    // Waits that run no event loop of their own compare this count before and after handing out
    // events; a change means that a wake-up arrived.
    unsigned long long wakes = 0; // wake-ups handed over so far (main thread)
    QPointer<QObject> target; // lives on the main thread
};

WaitState &waitState()
{
    static WaitState state;
    return state;
}

bool onMainThread()
{
    // Without an application object the answer is false on every thread, so waits then return 0 at
    // once and startTimer gives null.
    return QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The object that wake-ups from other threads are handed to; made on the main thread once
// the application object exists.
void ensureWakeTarget()
{
    auto &state = waitState();
    // Can be called repeatedly: an existing target is kept. Off the main thread nothing is made,
    // since the new object would belong to the calling thread and queued wake-ups would run there.
    if (state.target || !onMainThread())
        return;
    auto *app = QCoreApplication::instance();
    auto *target = new QObject;
    // The target goes when the application object does, and the QPointer in the state then turns
    // null by itself, which wake() checks for.
    QObject::connect(app, &QObject::destroyed, target, [target] { delete target; });
    state.target = target;
}

// Runs a plug-in's function so that nothing thrown can go further.
template <class F>
void guarded(const char *what, F &&f) noexcept
{
    // After an exception the caller simply goes on, so variables that the function was to set keep
    // the values they had. Callers therefore initialise their results to the failure value (null,
    // 0) before the call.
    try {
        f();
    } catch (...) {
        qWarning("plug-in host: %s failed", what);
    }
}

} // namespace

struct PluginHost::Private {
    struct Library {
        QString name;
        // A unique_ptr because QLibrary is a QObject and can be neither copied nor moved, while
        // the vector has to move its entries.
        std::unique_ptr<QLibrary> library;
        fw_plugin_shutdown_function shutdown = nullptr;
    };
    std::vector<Library> libraries;
    std::map<QString, Member> members;                              // by key
    // Each class is allocated on its own, so its address, which every instance stores, does not
    // change when further classes are added.
    std::map<QString, std::unique_ptr<fw_plugin_class>> classes;    // by name, exact
    QHash<QString, void *> services;
    QString loading; // the library whose entry point is running
    // Collected while an entry function runs, because the registration callbacks return nothing to
    // the plug-in; load() reads the list afterwards and refuses the library when it is not empty.
    QStringList registrationErrors;
    std::function<void(const QString &)> log;
    bool shutDown = false;
    // Plug-ins get the address of this table, not a copy, so it has to stay in place for as long
    // as they may call the host.
    fw_plugin_host table{};

    void addMember(Member m)
    {
        // The first registration wins and the second is recorded as an error, which makes load()
        // refuse the library that is registering. This also catches a clash with a member of a
        // library loaded earlier.
        if (members.count(m.key)) {
            registrationErrors << QStringLiteral("\"%1\" is registered twice").arg(m.key);
            return;
        }
        // The map entry's key is built before its value, so m.key is copied before m is moved
        // from.
        members.emplace(m.key, std::move(m));
    }
};

// The host services behind PluginAbi's table. Each one is noexcept: nothing unwinds into a
// plug-in.
struct HostServices {
    static PluginHost::Private &d() { return *PluginHost::instance().d; }

    static void registerClass(const fw_plugin_class_def *def) noexcept
    {
        guarded("class registration", [&] {
            auto &p = d();
            // Each early return below leaves an error behind and registers nothing of the class.
            // An incomplete property or method further down is skipped while the rest goes on, so
            // one load can report several problems at once.
            if (!def || !def->name || !*def->name) {
                p.registrationErrors << QStringLiteral("a class without a name");
                return;
            }
            const QString name = QString::fromUtf8(def->name);
            if (def->version != FW_PLUGIN_INTERFACE_VERSION) {
                p.registrationErrors << QStringLiteral("class %1 declares version %2")
                                            .arg(name)
                                            .arg(def->version);
                return;
            }
            if (p.classes.count(name)) {
                p.registrationErrors << QStringLiteral("class %1 is registered twice").arg(name);
                return;
            }
            auto cls = std::make_unique<fw_plugin_class>();
            cls->name = name;
            cls->plugin = p.loading;
            cls->constructor = def->constructor;
            cls->destructor = def->destructor;

            // Builds the binding key from class name and suffix and stamps the member with the
            // library now loading. For a class "Scale" the suffix "__init" gives "Scale.__init",
            // and a property "Width" gives "Scale.Width.Get".
            auto add = [&](Member::Role role, const QString &suffix, Declaration decl,
                           fw_plugin_function fn) {
                Member m;
                m.key = name + QLatin1Char('.') + suffix;
                m.plugin = p.loading;
                m.className = name;
                m.role = role;
                m.declaration = std::move(decl);
                m.function = fn;
                p.addMember(std::move(m));
            };
            // Constructor and destructor have no declaration text to parse, so an empty
            // declaration is marked valid by hand. Both members are registered even when the class
            // supplies no function; their function pointer is then null.
            Declaration none;
            none.valid = true;
            add(Member::Constructor, QStringLiteral("__init"), none,
                reinterpret_cast<fw_plugin_function>(def->constructor));
            add(Member::Destructor, QStringLiteral("__exit"), none,
                reinterpret_cast<fw_plugin_function>(def->destructor));
            // A null array counts as empty, whatever the count says.
            for (int i = 0; i < def->propertyCount && def->properties; ++i) {
                const auto &prop = def->properties[i];
                if (!prop.name || !prop.type || !prop.getter) {
                    p.registrationErrors << QStringLiteral("class %1: incomplete property").arg(name);
                    continue;
                }
                Declaration getter;
                getter.name = QString::fromUtf8(prop.name);
                getter.resultType = QString::fromUtf8(prop.type);
                getter.result = kindOfType(getter.resultType);
                // A type name that kindOfType does not know still registers the getter, but with a
                // declaration marked invalid; it is not a registration error.
                getter.valid = getter.result != Kind::Invalid;
                add(Member::Getter, getter.name + QStringLiteral(".Get"), getter, prop.getter);
            }
            for (int i = 0; i < def->methodCount && def->methods; ++i) {
                const auto &method = def->methods[i];
                if (!method.declaration || !method.function) {
                    p.registrationErrors << QStringLiteral("class %1: incomplete method").arg(name);
                    continue;
                }
                const QString decl = QString::fromUtf8(method.declaration);
                add(Member::Method, decl, Declaration::parse(decl), method.function);
            }
            // The class is entered last, after its members. If something throws before this point,
            // members may already be in the map without their class.
            p.classes.emplace(name, std::move(cls));
        });
    }

    static void registerMethod(const fw_plugin_method_def *def) noexcept
    {
        guarded("method registration", [&] {
            auto &p = d();
            if (!def || !def->declaration || !def->function) {
                p.registrationErrors << QStringLiteral("an incomplete global method");
                return;
            }
            Member m;
            // The declaration text itself is the key, exactly as the plug-in wrote it, and is
            // parsed from the same string.
            m.key = QString::fromUtf8(def->declaration);
            m.plugin = p.loading;
            m.role = Member::GlobalMethod;
            m.declaration = Declaration::parse(m.key);
            m.function = def->function;
            p.addMember(std::move(m));
        });
    }

    static fw_plugin_class *classByName(const char *name) noexcept
    {
        if (!name)
            return nullptr;
        auto &classes = d().classes;
        const auto it = classes.find(QString::fromUtf8(name));
        return it == classes.end() ? nullptr : it->second.get();
    }

    static fw_plugin_object *newInstance(fw_plugin_class *cls) noexcept
    {
        if (!cls)
            return nullptr;
        fw_plugin_object *object = nullptr;
        guarded("new instance", [&] {
            object = new fw_plugin_object;
            object->cls = cls;
        });
        // The object is complete, with its class set and one reference held, before the
        // constructor sees it. A class without a constructor gives a plain object.
        if (object && cls->constructor)
            cls->constructor(object);
        return object;
    }

    static void retain(fw_plugin_object *object) noexcept
    {
        if (object)
            object->references.fetch_add(1);
    }

    static void release(fw_plugin_object *object) noexcept
    {
        // fetch_sub returns the count before the subtraction, so 1 means this was the last
        // reference. With two holders the first release reads 2 and returns; the second reads 1
        // and destroys the object.
        if (!object || object->references.fetch_sub(1) != 1)
            return;
        // The destructor may look at the object; it holds no reference any more.
        if (object->cls && object->cls->destructor)
            object->cls->destructor(object);
        delete object;
    }

    static fw_plugin_memblock *newMemoryBlock(int32_t size) noexcept
    {
        if (size < 0)
            return nullptr;
        fw_plugin_memblock *block = nullptr;
        guarded("new memory block", [&] {
            block = new fw_plugin_memblock;
            // The bytes start as zeros, so a plug-in that fills only part of the block hands back
            // defined content.
            block->bytes = QByteArray(size, '\0');
        });
        return block;
    }

    static uint8_t *memoryBlockData(fw_plugin_memblock *block) noexcept
    {
        // The non-const data() detaches first, so a plug-in writing through this pointer changes
        // the block's own bytes and not a QByteArray of the program that shared its data with the
        // block. The pointer is good only until the block is taken or freed.
        return block ? reinterpret_cast<uint8_t *>(block->bytes.data()) : nullptr;
    }

    static int32_t memoryBlockSize(const fw_plugin_memblock *block) noexcept
    {
        return block ? int32_t(block->bytes.size()) : 0;
    }

    static fw_plugin_picture *newPictureXRGB(int32_t width, int32_t height, const void *pixels,
                                             int32_t rowBytes) noexcept
    {
        // A row must hold at least its pixels: width 3 needs rowBytes of 12 or more, and a
        // negative stride is refused. The product is formed in 64 bits because a large width times
        // 4 would not fit in 32.
        if (width <= 0 || height <= 0 || !pixels || rowBytes < int64_t(width) * 4)
            return nullptr;
        fw_plugin_picture *picture = nullptr;
        guarded("new picture", [&] {
            // QImage::Format_RGB32 is exactly the 0xffRRGGBB word in the machine's order;
            // the ignored byte is forced to opaque.
            QImage image(width, height, QImage::Format_RGB32);
            if (image.isNull())
                return;
            const auto *src = static_cast<const uint8_t *>(pixels);
            for (int y = 0; y < height; ++y) {
                auto *dst = reinterpret_cast<uint32_t *>(image.scanLine(y));
                // Rows are copied one by one since the source stride may include padding: with
                // width 3 and rowBytes 16, 12 bytes are copied and the next row starts at byte 16.
                // The offset is computed as qsizetype so that tall pictures do not overflow an
                // int.
                std::memcpy(dst, src + qsizetype(y) * rowBytes, size_t(width) * 4);
                for (int x = 0; x < width; ++x)
                    dst[x] |= 0xff000000u;
            }
            picture = new fw_plugin_picture{std::move(image)};
        });
        return picture;
    }

    static fw_plugin_string *newString(const char *utf8, int32_t length) noexcept
    {
        fw_plugin_string *text = nullptr;
        guarded("new string", [&] {
            // Null text gives a handle with an empty string, not a null handle. A negative length
            // means that the text ends at its zero byte; otherwise exactly length bytes are read.
            text = new fw_plugin_string;
            if (utf8)
                text->text = fw::fromUtf8(
                    QByteArrayView(utf8, length < 0 ? qsizetype(std::strlen(utf8)) : qsizetype(length)));
        });
        return text;
    }

    static int32_t waitForEvents(int32_t timeoutMs) noexcept
    {
        // Returns 1 when a wake-up arrived and 0 on time-out, on failure or off the main thread,
        // where the wait does not block at all.
        if (!onMainThread())
            return 0;
        int32_t result = 0;
        // A plug-in's wait hands out the program's events, also from inside a cooperative
        // thread (the base reader); a handler that kills that thread meanwhile (closing its
        // window) only records the kill. The thread's own code unwinds after the plug-in has
        // returned (fw::checkpoint), never through the plug-in or the handler.
        fw::HandingOutEvents handing;
        guarded("wait", [&] {
            ensureWakeTarget();
            auto &state = waitState();
            // Zero or a negative time-out is a poll: the pending events are handed out once
            // without blocking. A wake-up already queued is delivered in that pass and makes the
            // result 1.
            if (timeoutMs <= 0) {
                const auto before = state.wakes;
                QCoreApplication::processEvents();
                result = state.wakes != before ? 1 : 0;
                return;
            }
            if (fw::Clock::instance().isVirtual()) {
                // No real time passes: the clock moves on a millisecond at a time, timers due
                // meanwhile fire, until a wake-up comes or the time is up.
                const auto before = state.wakes;
                // This first pass delivers a wake-up that is already queued; the loop below is
                // then not entered. Otherwise a time-out of 3 makes at most three one-millisecond
                // steps, and a wake-up during the second leaves out the third.
                fw::doEvents(0);
                for (int32_t elapsed = 0; state.wakes == before && elapsed < timeoutMs; ++elapsed)
                    fw::doEvents(1);
                result = state.wakes != before ? 1 : 0;
                return;
            }
            QEventLoop loop;
            WaitState::Wait wait{&loop, false};
            // A wake() made shortly before this point is not lost: its queued call is delivered
            // once the loop runs, and by then this wait is in the list.
            state.waits.push_back(&wait);
            QTimer timer;
            timer.setSingleShot(true);
            timer.setTimerType(Qt::PreciseTimer);
            // The time-out ends the loop without touching woken, which is how the result tells it
            // from a wake-up.
            QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
            timer.start(timeoutMs);
            loop.exec();
            std::erase(state.waits, &wait);
            result = wait.woken ? 1 : 0;
        });
        return result;
    }

    // Ends every running wait; the outer ones return as soon as the inner ones have.
    static void wakeAll()
    {
        auto &state = waitState();
        // Cleared before the waits are ended, so a wake() from here on queues a hand-over of its
        // own. Left set, it would make every later wake() return without doing anything.
        state.wakePending = false;
        ++state.wakes;
        for (auto *wait : state.waits) {
            wait->woken = true;
            wait->loop->quit();
        }
    }

    static void wake() noexcept
    {
        guarded("wake", [] {
            auto &state = waitState();
            // Calls are merged: three wake-ups before the main thread gets to its events queue one
            // call and raise the count by one.
            if (state.wakePending.exchange(true))
                return; // one hand-over is on its way already
            QObject *target = state.target.data();
            if (!target) {
                // With nobody to hand over to, the flag is taken back; otherwise wake-ups would
                // stay blocked even after a target has been made.
                state.wakePending = false;
                return;
            }
            // Queued even when called on the main thread, so the waits end from the event loop and
            // not in the middle of the caller's code.
            QMetaObject::invokeMethod(target, [] { wakeAll(); }, Qt::QueuedConnection);
        });
    }

    static double microseconds() noexcept
    {
        double result = 0;
        guarded("clock", [&] { result = fw::microseconds(); });
        return result;
    }

    static fw_plugin_timer *startTimer(int32_t periodMs, void (*callback)(void *),
                                       void *context) noexcept
    {
        // Callback and context are kept as plain pointers, so the plug-in has to keep the context
        // alive until it calls stopTimer.
        if (!callback || !onMainThread())
            return nullptr;
        fw_plugin_timer *timer = nullptr;
        guarded("timer", [&] {
            timer = new fw_plugin_timer;
            timer->timer.setAction([callback, context] { callback(context); });
            // A period of 0 or less becomes 1 millisecond.
            timer->timer.setPeriod(std::max(periodMs, 1));
            timer->timer.setMode(fw::Timer::Mode::Multiple);
        });
        return timer;
    }

    // Deleting the handle destroys the timer inside it; the handle must not be used afterwards.
    // Null is allowed and does nothing.
    static void stopTimer(fw_plugin_timer *timer) noexcept { delete timer; }

    static void log(const char *utf8) noexcept
    {
        guarded("log", [&] {
            const QString line = fw::fromUtf8(utf8 ? utf8 : "");
            auto &p = d();
            if (p.log)
                p.log(line);
            else
                qInfo().noquote() << line;
        });
    }

    static void *service(const char *name) noexcept
    {
        void *result = nullptr;
        // An unknown name gives null, the same as a service that has been removed.
        guarded("service", [&] { result = d().services.value(QString::fromUtf8(name ? name : "")); });
        return result;
    }
};

PluginHost::PluginHost() : d(std::make_unique<Private>())
{
    auto &t = d->table;
    t.version = FW_PLUGIN_INTERFACE_VERSION;
    t.size = int32_t(sizeof(fw_plugin_host));
    t.registerClass = &HostServices::registerClass;
    t.registerMethod = &HostServices::registerMethod;
    t.classByName = &HostServices::classByName;
    t.newInstance = &HostServices::newInstance;
    t.retain = &HostServices::retain;
    t.release = &HostServices::release;
    t.newMemoryBlock = &HostServices::newMemoryBlock;
    t.memoryBlockData = &HostServices::memoryBlockData;
    t.memoryBlockSize = &HostServices::memoryBlockSize;
    t.newPictureXRGB = &HostServices::newPictureXRGB;
    t.newString = &HostServices::newString;
    t.waitForEvents = &HostServices::waitForEvents;
    t.wake = &HostServices::wake;
    t.microseconds = &HostServices::microseconds;
    t.startTimer = &HostServices::startTimer;
    t.stopTimer = &HostServices::stopTimer;
    t.log = &HostServices::log;
    t.service = &HostServices::service;
}

PluginHost::~PluginHost() = default;

PluginHost &PluginHost::instance()
{
    // Made by the first call and never deleted, so the destructor does not run at exit and the
    // table stays readable while libraries are being torn down.
    static PluginHost *host = [] {
        auto *h = new PluginHost; // lives as long as the process: plug-ins may hold its table
        ensureWakeTarget();
        // The post routine is a plain function without captures and so finds the host through
        // instance(). It is added only if the application object exists at this first call;
        // without one, shutdown() has to be called explicitly.
        if (QCoreApplication::instance())
            qAddPostRoutine([] { PluginHost::instance().shutdown(); });
        return h;
    }();
    return *host;
}

QString PluginHost::defaultPluginFolder()
{
    const QString env = qEnvironmentVariable("FW_PLUGIN_DIR");
    // The variable is taken as it is, without a check that the folder exists.
    if (!env.isEmpty())
        return env;
    const QDir appDir(QCoreApplication::applicationDirPath());
    const QString beside = appDir.filePath(QStringLiteral("plugins"));
    if (QFileInfo(beside).isDir())
        return beside;
    // For a program in /app/bin this gives /app/plugins.
    const QString above = QDir::cleanPath(appDir.filePath(QStringLiteral("../plugins")));
    if (QFileInfo(above).isDir())
        return above;
    // Neither folder exists; loadFolder then finds nothing in the returned path and reports no
    // error.
    return beside;
}

QStringList PluginHost::loadFolder(const QString &folder)
{
    QStringList errors;
    const QDir dir(folder);
    if (!dir.exists())
        return errors;
    const QStringList files =
        dir.entryList({QStringLiteral("*.so")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &file : files) {
        QString error;
        // A library that fails adds its message and the loop goes on, so one bad plug-in does not
        // keep the others from loading.
        if (!load(dir.filePath(file), &error))
            errors << error;
    }
    return errors;
}

bool PluginHost::load(const QString &path, QString *error)
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), message);
        return false;
    };
    if (d->shutDown)
        return fail(QStringLiteral("the plug-ins have been shut down"));
    // Only the last suffix and a leading "lib" are cut: "libAudio.so" becomes "Audio" and
    // "libAudio.2.so" becomes "Audio.2". This name marks the library's members and classes and is
    // what isLoaded compares.
    QString name = QFileInfo(path).completeBaseName();
    if (name.startsWith(QLatin1String("lib")))
        name = name.mid(3);
    if (isLoaded(name))
        return fail(QStringLiteral("a plug-in named %1 is loaded already").arg(name));

    auto library = std::make_unique<QLibrary>(path);
    if (!library->load())
        return fail(library->errorString());
    auto entry = reinterpret_cast<fw_plugin_entry_function>(library->resolve(FW_PLUGIN_ENTRY_SYMBOL));
    if (!entry)
        return fail(QStringLiteral("no plug-in entry point"));

    // Register into a scratch state so that a refused library leaves nothing behind.
    auto membersBefore = d->members;
    // The classes are held by unique_ptr and cannot be copied like the members, so only their
    // names are noted. On failure, each class whose name is not in this list came from the refused
    // library.
    std::vector<QString> classesBefore;
    for (const auto &entryClass : d->classes)
        classesBefore.push_back(entryClass.first);
    // Registrations made while the entry function runs are filed under this name; outside it the
    // name is empty. Clearing the errors keeps anything recorded before from counting against this
    // library.
    d->loading = name;
    d->registrationErrors.clear();
    // An entry function that throws leaves this 0 in place for the version check.
    int32_t version = 0;
    guarded("plug-in entry", [&] { version = entry(&d->table); });
    d->loading.clear();

    // A wrong version is reported alone. With the right version, a single registration error is
    // enough to refuse the whole library, and the message lists all of them.
    QString problem;
    if (version != FW_PLUGIN_INTERFACE_VERSION)
        problem = QStringLiteral("declares plug-in interface version %1, not %2")
                      .arg(version)
                      .arg(FW_PLUGIN_INTERFACE_VERSION);
    else if (!d->registrationErrors.isEmpty())
        problem = d->registrationErrors.join(QStringLiteral("; "));
    if (!problem.isEmpty()) {
        d->members = std::move(membersBefore);
        for (auto it = d->classes.begin(); it != d->classes.end();) {
            if (std::find(classesBefore.begin(), classesBefore.end(), it->first) == classesBefore.end())
                it = d->classes.erase(it);
            else
                ++it;
        }
        // The library stays loaded: it may have started something before it failed.
        d->libraries.push_back({name, std::move(library), nullptr});
        // An empty name hides the entry from isLoaded() and plugins(), so a library of that name
        // can be tried again. Its shutdown function is not looked up and will not be called.
        d->libraries.back().name.clear();
        return fail(problem);
    }
    // The shutdown function is optional: a missing symbol gives null, which shutdown() skips.
    auto shutdown = reinterpret_cast<fw_plugin_shutdown_function>(
        library->resolve(FW_PLUGIN_SHUTDOWN_SYMBOL));
    d->libraries.push_back({name, std::move(library), shutdown});
    return true;
}

bool PluginHost::isLoaded(const QString &plugin) const
{
    for (const auto &lib : d->libraries)
        if (!lib.name.isEmpty() && fw::equals(lib.name, plugin))
            return true;
    return false;
}

QStringList PluginHost::plugins() const
{
    QStringList names;
    for (const auto &lib : d->libraries)
        if (!lib.name.isEmpty())
            names << lib.name;
    return names;
}

const Member *PluginHost::member(const QString &key) const
{
    const auto it = d->members.find(key);
    return it == d->members.end() ? nullptr : &it->second;
}

QStringList PluginHost::memberKeys() const
{
    QStringList keys;
    // The map is sorted, so the keys come out in order whatever order the plug-ins registered them
    // in.
    for (const auto &m : d->members)
        keys << m.first;
    return keys;
}

fw_plugin_class *PluginHost::findClass(const QString &name) const
{
    const auto it = d->classes.find(name);
    return it == d->classes.end() ? nullptr : it->second.get();
}

ObjectRef PluginHost::newInstance(const QString &className)
{
    // The new object already carries the one reference that the result takes over; retaining it
    // here would leave the count at 2 and the object would never be destroyed. An unknown class
    // passes through as null and gives an empty reference.
    return ObjectRef::adopt(HostServices::newInstance(findClass(className)));
}

void PluginHost::setService(const QString &name, void *service)
{
    if (service)
        d->services.insert(name, service);
    else
        d->services.remove(name);
}

void PluginHost::setLogFunction(std::function<void(const QString &)> log) { d->log = std::move(log); }

const fw_plugin_host *PluginHost::abi() const { return &d->table; }

void PluginHost::shutdown()
{
    if (d->shutDown)
        return;
    // Set before any plug-in runs, so a shutdown function that calls back in here returns at once,
    // and load() refuses from now on.
    d->shutDown = true;
    // The library loaded last is shut down first. Each call is guarded on its own, so one that
    // throws does not keep the others from being shut down.
    for (auto it = d->libraries.rbegin(); it != d->libraries.rend(); ++it)
        if (it->shutdown)
            guarded("plug-in shutdown", [&] { it->shutdown(); });
}

// ---- ObjectRef

ObjectRef ObjectRef::adopt(fw_plugin_object *object)
{
    ObjectRef ref;
    ref.m_object = object;
    return ref;
}

ObjectRef ObjectRef::retain(fw_plugin_object *object)
{
    HostServices::retain(object);
    return adopt(object);
}

ObjectRef::ObjectRef(const ObjectRef &other) : m_object(other.m_object)
{
    HostServices::retain(m_object);
}

// The source is emptied, so its destructor releases nothing and the count stays as it was.
ObjectRef::ObjectRef(ObjectRef &&other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}

ObjectRef &ObjectRef::operator=(ObjectRef other) noexcept
{
    // The parameter already holds its own reference, copied or moved in. After the swap it holds
    // the old object and releases it on return, which also makes self-assignment come out even.
    std::swap(m_object, other.m_object);
    return *this;
}

ObjectRef::~ObjectRef() { reset(); }

// The pointer is cleared before the release, so a class destructor that reaches this reference
// again finds it empty, and a second reset does nothing.
void ObjectRef::reset() { HostServices::release(std::exchange(m_object, nullptr)); }

QString ObjectRef::className() const
{
    return m_object && m_object->cls ? m_object->cls->name : QString();
}

int ObjectRef::referenceCount() const { return m_object ? m_object->references.load() : 0; }

// ---- conversions

namespace abi {

fw_plugin_memblock *newMemoryBlock(const QByteArray &bytes)
{
    // Null and empty are kept apart: a null array becomes no handle, an empty one becomes a block
    // of size 0. takeMemoryBlock keeps the same distinction on the way back.
    if (bytes.isNull())
        return nullptr;
    return new fw_plugin_memblock{bytes};
}

namespace {

// Moves the value out of a handle and frees the handle; no handle gives an empty value.
template <class Handle, class Value>
Value takeValue(Handle *handle, Value Handle::*member)
{
    if (!handle)
        return Value();
    Value value = std::move(handle->*member);
    delete handle;
    return value;
}

} // namespace

QByteArray takeMemoryBlock(fw_plugin_memblock *block)
{
    // Noted before the call because takeValue deletes the handle, and its empty result alone would
    // not tell a missing block from an empty one.
    const bool isBlock = block != nullptr;
    QByteArray bytes = takeValue(block, &fw_plugin_memblock::bytes);
    if (isBlock && bytes.isNull())
        bytes = QByteArray(""); // an empty block is still a block
    return bytes;
}

void freeMemoryBlock(fw_plugin_memblock *block) { delete block; }

fw_plugin_picture *newPicture(const QImage &image)
{
    return image.isNull() ? nullptr : new fw_plugin_picture{image};
}

QImage takePicture(fw_plugin_picture *picture)
{
    return takeValue(picture, &fw_plugin_picture::image);
}

void freePicture(fw_plugin_picture *picture) { delete picture; }

// Unlike the block and picture versions, this one makes a handle even for a null string, so the
// null state does not become a null handle.
fw_plugin_string *newString(const QString &text) { return new fw_plugin_string{text}; }

QString takeString(fw_plugin_string *text)
{
    return takeValue(text, &fw_plugin_string::text);
}

void freeString(fw_plugin_string *text) { delete text; }

} // namespace abi

} // namespace fw::plugin
