// Low-level helpers that the file functions and the streams of this module share.
#pragma once

#include "framework/io/IoResult.h"

#include <QByteArrayView>
#include <QString>

namespace fw::detail {

// Writes every byte to the open descriptor, resuming after interruptions and short writes;
// a failure names the path.
IoStatus writeAll(int fd, QByteArrayView bytes, const QString &path);

} // namespace fw::detail
