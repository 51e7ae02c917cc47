#pragma once
// A temporary folder for one test, removed with everything in it when the test ends.
#include <QString>
#include <QTemporaryDir>

namespace fw::testing {

class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    // Absolute path of a name inside the folder.
    QString file(const QString &name) const { return dir_.filePath(name); }
    // Writes bytes to a file in the folder (creating sub-folders) and returns its path.
    QString write(const QString &name, const QByteArray &bytes) const;
    QByteArray read(const QString &name) const;

private:
    QTemporaryDir dir_;
};

// Points the user's runtime folder ($XDG_RUNTIME_DIR) at a temporary folder while it lives,
// so that marker files and named mutexes of a test stay private to it.
class ScopedRuntimeFolder {
public:
    ScopedRuntimeFolder();
    ~ScopedRuntimeFolder();
    QString path() const { return dir_.path(); }

private:
    TempDir dir_;
    QByteArray old_;
    bool hadOld_ = false;
};

} // namespace fw::testing
