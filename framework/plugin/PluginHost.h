// The plug-in host: loads the plug-in libraries from the program's "plugins" folder, keeps
// the classes and global methods they register by declaration string, and offers them the
// host services of PluginAbi.h (objects, memory blocks, pictures, waits on the event loop).
//
// A program loads its plug-ins once at start-up (loadFolder) and then binds the members it
// uses through a Binder (Binding.h), which reports every declaration string it cannot find.
// Everything runs on the main thread except PluginAbi's wake().
//
// Time is the framework's: microseconds() reads fw::Clock, timers are fw::Timer, and on a
// virtual clock (tests) waitForEvents takes no real time: it moves the clock on a millisecond
// at a time, firing the timers that fall due, until a wake-up or the time-out.
#pragma once

#include "framework/plugin/Declaration.h"
#include "framework/plugin/PluginAbi.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace fw::plugin {

// A counted reference to a plug-in object; copies share the object, the last one released
// runs its class's destructor.
class ObjectRef {
public:
    ObjectRef() = default;
    // Takes over a reference the caller already holds (a member's result, newInstance).
    static ObjectRef adopt(fw_plugin_object *object);
    // Adds a reference of its own.
    static ObjectRef retain(fw_plugin_object *object);
    ObjectRef(const ObjectRef &other);
    ObjectRef(ObjectRef &&other) noexcept;
    ObjectRef &operator=(ObjectRef other) noexcept;
    ~ObjectRef();

    fw_plugin_object *get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(const ObjectRef &other) const { return m_object == other.m_object; }
    QString className() const;
    int referenceCount() const;
    void reset();

private:
    fw_plugin_object *m_object = nullptr;
};

// A member the plug-ins registered, under its binding key ("Class.Declaration",
// "Class.__init", "Class.prop.Get" or, for a global method, the declaration alone).
struct Member {
    enum Role { Method, GlobalMethod, Getter, Constructor, Destructor };
    QString key;
    QString plugin;    // the library's name ("VottleHid")
    QString className; // empty for a global method
    Role role = Method;
    Declaration declaration; // parameters and result (a getter: no parameters, its type)
    fw_plugin_function function = nullptr;
};

class PluginHost {
public:
    // The one host of the process (created on first use, on the main thread, after the
    // application object). Its plug-ins are shut down when the application object goes.
    static PluginHost &instance();

    // Where the plug-ins are looked for: $FW_PLUGIN_DIR when set; else the "plugins"
    // folder beside the executable, else the one beside the executable's folder (the build
    // tree keeps the plug-ins in build/plugins and each program in its own folder).
    static QString defaultPluginFolder();

    // Loads every shared library (*.so) of the folder, in name order; the errors (one line
    // each, naming the file) are returned. A missing folder loads nothing and is no error.
    QStringList loadFolder(const QString &folder);
    // Loads one library; false with a message when it is no plug-in, declares another
    // interface version or a library of that name is already loaded.
    bool load(const QString &path, QString *error = nullptr);
    // The library name of a loaded plug-in, compared without regard to case.
    bool isLoaded(const QString &plugin) const;
    QStringList plugins() const;

    const Member *member(const QString &key) const;
    QStringList memberKeys() const;
    fw_plugin_class *findClass(const QString &name) const;
    // A new instance (its constructor has run); null when the class is not registered.
    ObjectRef newInstance(const QString &className);

    // Services the program puts in place for plug-ins (PluginAbi's service()); not owned.
    void setService(const QString &name, void *service);

    // Where plug-in log lines go (default: the Qt message log, as info).
    void setLogFunction(std::function<void(const QString &)> log);

    // The host table handed to plug-ins (tests also hand it to a plug-in's core directly).
    const fw_plugin_host *abi() const;

    // Calls every loaded plug-in's shutdown once (also done when the application ends).
    void shutdown();

    PluginHost(const PluginHost &) = delete;
    PluginHost &operator=(const PluginHost &) = delete;

private:
    PluginHost();
    ~PluginHost();
    struct Private;
    std::unique_ptr<Private> d;
    friend struct HostServices;
};

// Conversions between the host's values and the interface's handles (used by Binding.h).
namespace abi {
fw_plugin_memblock *newMemoryBlock(const QByteArray &bytes);
QByteArray takeMemoryBlock(fw_plugin_memblock *block); // frees the block; null stays null
void freeMemoryBlock(fw_plugin_memblock *block);
fw_plugin_picture *newPicture(const QImage &image);
QImage takePicture(fw_plugin_picture *picture);
void freePicture(fw_plugin_picture *picture);
fw_plugin_string *newString(const QString &text);
QString takeString(fw_plugin_string *text);
void freeString(fw_plugin_string *text);
// Plug-in functions are called only through this guard: nothing may unwind into them.
} // namespace abi

} // namespace fw::plugin
