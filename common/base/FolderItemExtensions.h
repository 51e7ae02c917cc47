// Whole-file operations on folder items: read a file whole, replace a file's content
// (atomically), append to a file, create the folders above an item, and read a colour file.
#pragma once

#include "framework/io/FolderItem.h"
#include "framework/io/IoResult.h"
#include "framework/io/TextStreams.h"

#include <QByteArray>
#include <QColor>
#include <QString>

namespace FolderItemExtensions {

// The file's bytes, unchanged (line ends included); empty for a null item, a missing or an
// unreadable file. (Callers that must tell "missing" from "unreadable" use fw::readBytes.)
QByteArray stringData(const fw::FolderItem &file);
// The same bytes as text (UTF-8, byte-faithful: writing the text back gives the same bytes).
QString stringText(const fw::FolderItem &file);

// Replaces the file's content with the bytes (a text is written as UTF-8, byte-faithfully),
// creating missing parent folders. The write is atomic: on failure the old file stays.
fw::IoStatus setStringData(const fw::FolderItem &file, const QByteArray &bytes);
fw::IoStatus setStringData(const fw::FolderItem &file, const QString &text);

// Appends to the file (created when missing), creating missing parent folders; nothing is
// added between two appends.
fw::IoStatus appendText(const fw::FolderItem &file, const QString &text);

// Creates every missing folder above the item, outermost first. Fails for an item without a
// parent.
fw::IoStatus createParent(const fw::FolderItem &item);

// Creates the file as a new, empty text file (an existing one is emptied) and returns the
// stream that writes it.
fw::IoResult<fw::TextOutputStream> createTextFile(const fw::FolderItem &file, bool createParents);

// How a pair of characters of the hexadecimal colour form is read; the programs differ.
enum class HexPairRule {
    SkipNonHex,   // every hex digit of the pair counts: "#F" is 15 (the gradebook)
    StopAtNonHex, // the digits up to the first other character: "#F" is 0 (the instructor program)
};

// The colour held in a colour file: the whole trimmed text, or line `index` (from 1) when
// index > 0 and the text has that many lines. Without a comma the text is hexadecimal
// RRGGBB by pairs of characters, each read by the rule (a missing pair 0: "#FF8000" reads
// "#F","F8","00"); with a comma it is decimal red, green, blue (each the number its field
// begins with, 0 if none).
// Components are limited to 0..255. A missing or empty file gives black.
QColor openAsColor(const fw::FolderItem &file, int index, HexPairRule rule = HexPairRule::SkipNonHex);
// The same on a text (what the file holds).
QColor colorFromText(const QString &text, int index, HexPairRule rule = HexPairRule::SkipNonHex);

} // namespace FolderItemExtensions
