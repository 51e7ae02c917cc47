#include "framework/testing/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fw::testing {

TempDir::TempDir() { dir_.setAutoRemove(true); }

QString TempDir::write(const QString &name, const QByteArray &bytes) const
{
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

QByteArray TempDir::read(const QString &name) const
{
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ScopedRuntimeFolder::ScopedRuntimeFolder()
    : old_(qgetenv("XDG_RUNTIME_DIR")), hadOld_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
{
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));
}

ScopedRuntimeFolder::~ScopedRuntimeFolder()
{
    if (hadOld_)
        qputenv("XDG_RUNTIME_DIR", old_);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace fw::testing
