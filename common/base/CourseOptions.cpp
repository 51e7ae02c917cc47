#include "common/base/CourseOptions.h"

#include "common/base/CSV.h"
#include "common/base/LogFileUtils.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

CourseOptions::CourseOptions(fw::FolderItem classesFolder) : classes_(std::move(classesFolder)) {}

fw::Dictionary &CourseOptions::dict()
{
    if (!dict_) {
        dict_.emplace();
        const fw::FolderItem f = file();
        if (f.exists()) {
            const fw::IoResult<QByteArray> bytes = fw::readBytes(f);
            if (bytes) {
                CSV::setCSVString(*dict_, fw::decodeText(bytes.value()).text);
                CSV::takeAsWritten(*dict_);
            } else {
                unreadable_ = true;
                readError_ = bytes.errorMessage();
                LogFileUtils::LogError(QStringLiteral("The remembered course could not be read: ") + readError_);
            }
        }
    }
    return *dict_;
}

QString CourseOptions::selectedClass() { return dict().value(selectedClassKey, QString()).toText(); }

void CourseOptions::setSelectedClass(const QString &folderName)
{
    // The course's entry stays the file's first line: the sync program reads only that one.
    fw::Dictionary &d = dict();
    fw::Dictionary ordered;
    ordered.setValue(fw::Variant(selectedClassKey), fw::Variant(folderName));
    for (qsizetype i = 0; i < d.count(); ++i)
        if (!fw::equals(d.key(i).toText(), selectedClassKey))
            ordered.setValue(d.key(i), d.valueAt(i));
    d = ordered;
}

bool CourseOptions::save()
{
    fw::Dictionary &d = dict();
    const QString text = CSV::CSVString(d);
    // The file is not written over: the choice is not remembered, and that is told.
    if (unreadable_)
        return failed(text, readError_);
    if (!classes_.isFolder()) {
        // Logged only: without a courses folder there is no course to remember.
        LogFileUtils::LogError(QStringLiteral("The chosen course could not be remembered: no courses folder ")
                               + classes_.path());
        return false;
    }
    // A file that says this already is not written again (it needs no room on a full disk).
    const QByteArray bytes = fw::encodeUtf8(text);
    if (fw::holdsBytes(file(), bytes)) {
        failedText_.reset();
        return true;
    }
    const fw::IoStatus s = fw::writeBytes(file(), bytes, {.permissions = 0600});
    if (!s) {
        LogFileUtils::LogError(QStringLiteral("The chosen course could not be remembered: ") + s.message());
        return failed(text, s.message());
    }
    failedText_.reset();
    return true;
}

bool CourseOptions::failed(const QString &text, const QString &reason)
{
    if (tellFailure && failedText_ != text)
        tellFailure(failureMessage, reason);
    failedText_ = text;
    return false;
}
