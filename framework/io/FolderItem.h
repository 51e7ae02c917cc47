// A file or folder entry: a path that may or may not exist.
//
// Paths are absolute and cleaned. Names are matched without regard to case, as on the file
// systems the data comes from: child("sessiondata") finds "SessionData". The exact name wins
// when it exists; otherwise the folder is scanned and the first entry (in the stable order
// of items()) whose name equals the wanted one without regard to case is taken; when none
// does, the child keeps the name as asked, so that creating it uses that spelling.
//
// Operations report failures through IoStatus / IoResult and never throw. A null item (made
// by the default constructor, or by child() of a name that is not a plain name) does not
// exist and every operation on it fails.
#pragma once

#include "framework/io/IoResult.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

namespace fw {

class FolderItem
{
public:
    FolderItem() = default;
    // A relative path is taken from the current folder.
    explicit FolderItem(const QString &path);

    bool isNull() const { return m_path.isEmpty(); }
    // The absolute path ("" for a null item).
    const QString &path() const { return m_path; }
    QString absolutePath() const { return m_path; }
    // The last part of the path ("/" for the root).
    QString name() const;

    // The folder that holds this item (a null item for the root or a null item).
    FolderItem parent() const;
    // The entry of this folder with the given name, matched without regard to case (see
    // above). A null item when the name is empty, ".", "..", or holds "/" or NUL: a child is
    // always directly inside its folder.
    FolderItem child(const QString &name) const;

    bool exists() const;        // follows symbolic links
    bool isFolder() const;
    bool isFile() const;        // exists and is not a folder
    bool isReadable() const;
    bool isWriteable() const;
    // Bytes of a file; 0 for a folder or a missing item.
    qint64 length() const;
    // Local time of the last change (invalid when the item does not exist).
    QDateTime modificationDate() const;
    // Local time the item was made, where the file system records it; else the time of its
    // last change (invalid when the item does not exist).
    QDateTime creationDate() const;

    // Creates the folder, private to the user (0700 less the umask). Succeeds when it already
    // exists as a folder (whose mode stays as it is). With parents set, creates the missing
    // folders above it first, outermost first.
    IoStatus createFolder(bool withParents = false) const;
    // Deletes a file, a symbolic link or an empty folder.
    IoStatus remove() const;
    // Deletes a file or a folder with everything in it (links are removed, not followed).
    IoStatus removeRecursively() const;

    enum class Existing { Fail, Replace };
    // Copies a file (or a folder with its contents) to the destination; when the destination
    // is an existing folder, into it under this item's name. An existing target file is
    // replaced only with Existing::Replace (through a temporary file and a rename, so that
    // a failed copy leaves it untouched).
    IoStatus copyTo(const FolderItem &destination, Existing existing = Existing::Fail) const;
    // copyTo(destination, Existing::Replace) of a file whose whole content the caller holds
    // (as just written): the same copy, without reading the file again.
    IoStatus replaceCopy(const FolderItem &destination, QByteArrayView contents) const;
    // Moves (renames) the item to the destination, into it when it is an existing folder;
    // across file systems by copying and deleting.
    IoStatus moveTo(const FolderItem &destination, Existing existing = Existing::Fail) const;

    // The entries of a folder (not "." and ".."), ordered by name without regard to case,
    // then with regard to case, so that the order is the same on every call. Empty for a
    // file or a missing item.
    QList<FolderItem> items() const;
    int count() const;

    friend bool operator==(const FolderItem &a, const FolderItem &b) { return a.m_path == b.m_path; }
    friend bool operator!=(const FolderItem &a, const FolderItem &b) { return !(a == b); }

    // True for a name that child() accepts.
    static bool isPlainName(const QString &name);

private:
    QString m_path;
};

} // namespace fw
