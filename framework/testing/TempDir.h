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

} // namespace fw::testing
