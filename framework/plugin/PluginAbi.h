/*
 * The plug-in interface: the one header shared by the program's plug-in host and the plug-in
 * libraries. Plain C, so that a plug-in needs nothing else (no Qt, no framework library).
 *
 * A plug-in is a shared library that exports
 *
 *     int32_t fw_plugin_entry(const fw_plugin_host *host);
 *
 * The host calls it once after loading the library. The plug-in registers its classes and
 * global methods through the host's table and returns the interface version it was built
 * for (FW_PLUGIN_INTERFACE_VERSION); the host refuses a library that answers another one.
 * A plug-in may also export
 *
 *     void fw_plugin_shutdown(void);
 *
 * which the host calls once before the program's application object goes away: stop
 * threads, close devices. No host service may be called after it.
 *
 * Every member is bound by its declaration string, exactly as registered:
 *   - a class member by the class name, a full stop and the declaration
 *     ("VottleDevice.SendMessage(message As MemoryBlock) As Boolean");
 *   - constructor and destructor as "Class.__init" and "Class.__exit";
 *   - a read-only property's getter as "Class.property.Get";
 *   - a global method by its declaration alone ("ScreenGrab(displayIndex as UInt32) as Picture").
 *
 * Calling convention of a member function: the C types below in the order of the
 * declaration, after a first argument `fw_plugin_object *self` for class members.
 *     Integer -> int32_t      UInt32 -> uint32_t     Boolean -> bool
 *     MemoryBlock -> fw_plugin_memblock *     Picture -> fw_plugin_picture *
 *     String -> fw_plugin_string *            any class name -> fw_plugin_object *
 * Ownership: a memory block, picture or string that a member returns is new and belongs to
 * the caller; an object it returns carries one reference for the caller. Arguments stay the
 * caller's: a plug-in keeps nothing it was given without taking its own reference.
 *
 * Threads: the host calls members on the program's main thread, and plug-ins call host
 * services there too, except wake(), which any thread may call.
 *
 * No C++ exception may leave a plug-in function or a host service.
 */
#ifndef FW_PLUGIN_ABI_H
#define FW_PLUGIN_ABI_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#define FW_PLUGIN_INTERFACE_VERSION 9
#define FW_PLUGIN_ENTRY_SYMBOL "fw_plugin_entry"
#define FW_PLUGIN_SHUTDOWN_SYMBOL "fw_plugin_shutdown"

#if defined(__GNUC__)
#define FW_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define FW_PLUGIN_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct fw_plugin_object fw_plugin_object;     /* an instance of a registered class */
typedef struct fw_plugin_class fw_plugin_class;       /* a registered class */
typedef struct fw_plugin_memblock fw_plugin_memblock; /* a block of bytes */
typedef struct fw_plugin_picture fw_plugin_picture;   /* a picture */
typedef struct fw_plugin_string fw_plugin_string;     /* a text */
typedef struct fw_plugin_timer fw_plugin_timer;       /* a repeating timer on the main thread */

/* Any member function; the host casts it to the type its declaration string gives. */
typedef void (*fw_plugin_function)(void);

typedef struct fw_plugin_method_def {
    const char *declaration; /* e.g. "DeviceCount() As Integer" */
    fw_plugin_function function;
} fw_plugin_method_def;

/* A read-only property; its getter takes the object and returns the property's type. */
typedef struct fw_plugin_property_def {
    const char *name;  /* "messagesWaiting" */
    const char *type;  /* "Integer", "string", ... */
    const char *group; /* "General" */
    fw_plugin_function getter;
} fw_plugin_property_def;

typedef struct fw_plugin_class_def {
    int32_t version;        /* FW_PLUGIN_INTERFACE_VERSION */
    const char *name;       /* class name */
    const char *superclass; /* NULL for a plain object */
    void (*constructor)(fw_plugin_object *self); /* may be NULL */
    void (*destructor)(fw_plugin_object *self);  /* may be NULL */
    const fw_plugin_property_def *properties;
    int32_t propertyCount;
    const fw_plugin_method_def *methods;
    int32_t methodCount;
} fw_plugin_class_def;

/* What the host offers a plug-in. The host copies every text and table it is given. */
typedef struct fw_plugin_host {
    int32_t version; /* FW_PLUGIN_INTERFACE_VERSION */
    int32_t size;    /* sizeof(fw_plugin_host) of the host */

    /* Registration (during fw_plugin_entry only). */
    void (*registerClass)(const fw_plugin_class_def *definition);
    void (*registerMethod)(const fw_plugin_method_def *definition);

    /* Objects. A new instance runs its class's constructor and carries one reference for
     * the caller; the destructor runs when the last reference is released. */
    fw_plugin_class *(*classByName)(const char *name);
    fw_plugin_object *(*newInstance)(fw_plugin_class *cls);
    void (*retain)(fw_plugin_object *object);
    void (*release)(fw_plugin_object *object);

    /* Memory blocks: a new block is zero-filled and belongs to whoever receives it. */
    fw_plugin_memblock *(*newMemoryBlock)(int32_t size);
    uint8_t *(*memoryBlockData)(fw_plugin_memblock *block);
    int32_t (*memoryBlockSize)(const fw_plugin_memblock *block);

    /* A new picture from 32-bit XRGB words in the machine's byte order (from the most
     * significant byte down: ignored, red, green, blue), top row first; the pixels are
     * copied. NULL when the size is not positive or memory runs out. */
    fw_plugin_picture *(*newPictureXRGB)(int32_t width, int32_t height, const void *pixels,
                                         int32_t rowBytes);
    /* A new text from UTF-8 bytes (length < 0: up to the terminating NUL). */
    fw_plugin_string *(*newString)(const char *utf8, int32_t length);

    /* Runs the program's event loop until wake() is called or timeoutMs have passed (at
     * most; a wake may come early or be spurious, so check your condition again). Returns
     * 1 when woken, 0 on time-out. Main thread only; timeoutMs <= 0 handles pending events
     * once and returns. */
    int32_t (*waitForEvents)(int32_t timeoutMs);
    /* Ends every waitForEvents now running on the main thread. Any thread. */
    void (*wake)(void);
    /* The program's clock: microseconds counting up from an arbitrary start. */
    double (*microseconds)(void);

    /* A repeating timer on the main thread's event loop. */
    fw_plugin_timer *(*startTimer)(int32_t periodMs, void (*callback)(void *context),
                                   void *context);
    void (*stopTimer)(fw_plugin_timer *timer);

    /* One line for the program's log (UTF-8, no line end). */
    void (*log)(const char *utf8);

    /* A service the program put in place for plug-ins, by name; NULL when there is none. */
    void *(*service)(const char *name);
} fw_plugin_host;

typedef int32_t (*fw_plugin_entry_function)(const fw_plugin_host *host);
typedef void (*fw_plugin_shutdown_function)(void);

#ifdef __cplusplus
}
#endif

#endif /* FW_PLUGIN_ABI_H */
