/*
 * Reads, replaces and extends whole files, and turns a colour file's text into a colour. Reading
 * goes through stringData, which turns a failure into empty bytes, so stringText and openAsColor
 * cannot report one. The writing functions hand back a status or result instead.
 */
#include "common/base/FolderItemExtensions.h"

#include "common/base/CSV.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

#include <algorithm>

namespace FolderItemExtensions {

QByteArray stringData(const fw::FolderItem &file)
{
    if (file.isNull() || !file.isFile())
        return QByteArray();
    return fw::readBytes(file).valueOr(QByteArray());
}

QString stringText(const fw::FolderItem &file)
{
    return fw::decodeUtf8(stringData(file));
}

fw::IoStatus setStringData(const fw::FolderItem &file, const QByteArray &bytes)
{
    fw::WriteOptions options;
    options.createParents = true;
    return fw::writeBytes(file, bytes, options);
}

fw::IoStatus setStringData(const fw::FolderItem &file, const QString &text)
{
    return setStringData(file, fw::encodeUtf8(text));
}

fw::IoStatus appendText(const fw::FolderItem &file, const QString &text)
{
    fw::WriteOptions options;
    options.createParents = true;
    return fw::appendBytes(file, fw::encodeUtf8(text), options);
}

fw::IoStatus createParent(const fw::FolderItem &item)
{
    const fw::FolderItem parent = item.parent();
    if (parent.isNull())
        return fw::IoStatus::failure(-1, QStringLiteral("No folder above %1").arg(item.path()));
    return parent.createFolder(true);
}

fw::IoResult<fw::TextOutputStream> createTextFile(const fw::FolderItem &file, bool createParents)
{
    fw::WriteOptions options;
    options.createParents = createParents;
    return fw::TextOutputStream::create(file, options);
}

namespace {

int component(double value)
{
    // QColor is invalid with a component outside 0..255, so 300 becomes 255 and -5 becomes 0.
    return std::clamp(static_cast<int>(fw::toInt32(value)), 0, 255);
}

} // namespace

QColor colorFromText(const QString &fileText, int index, HexPairRule rule)
{
    // Trimmed before the lines are counted, so blank lines at the start do not shift the index.
    QString text = fw::trim(fileText);
    if (index > 0) {
        const QStringList lines = StringStuff::lines(text);
        // An index past the last line leaves the whole text in place: with two lines, index 3
        // reads from the start of the first.
        if (lines.size() >= index)
            text = lines.at(index - 1);
    }
    const QStringList fields = fw::split(text, QStringLiteral(","));
    if (fields.size() == 1) {
        // Missing characters leave a pair short or empty; an empty pair is 0.
        auto pair = [&](int at) {
            const QString chars = text.mid(at, 2);
            return int(rule == HexPairRule::StopAtNonHex ? fw::hexValStop(chars) : fw::hexValSkip(chars));
        };
        // "FF8000" gives 255, 128, 0.
        return QColor(pair(0), pair(2), pair(4));
    }
    // "300,20" gives 255, 20, 0: the third field is absent and counts as 0.
    auto field = [&](int i) { return i < fields.size() ? component(fw::val(fields.at(i))) : 0; };
    return QColor(field(0), field(1), field(2));
}

QColor openAsColor(const fw::FolderItem &file, int index, HexPairRule rule)
{
    return colorFromText(stringText(file), index, rule);
}

} // namespace FolderItemExtensions
