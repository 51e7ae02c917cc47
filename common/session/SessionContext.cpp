/*
 * Serves session records the program's shared values through one object whose callbacks may be
 * left unset. The typed setting helpers go through setting(), which turns an unset reader, a
 * missing key or an exception into nullopt, and then put the caller's default in its place. What
 * the teacher is told goes through tell(), which falls back from a warning to a plain message, and
 * from there to nothing. The answer labels and the folder cache are state that changes during the
 * run, and the cache is tied to a course path that each call of courseFolders() checks again.
 */
#include "common/session/SessionContext.h"

#include "common/session/WebAnswering.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

namespace session {

void AnswerLabels::add(const QString &label)
{
    // A label met before (the common case) is known as it stands: the list holds only
    // trimmed labels and never the anonymous marker.
    if (m_index.contains(fw::CaseBlindText{label}))
        return;
    // Reached by a new label, by the anonymous marker, and by a known label with blanks around it,
    // which the lookup above misses and the one below finds.
    const QString trimmed = fw::trim(label);
    if (isAnonymousAnswer(trimmed))
        return;
    fw::CaseBlindText key{trimmed};
    if (m_index.contains(key))
        return;
    // The size is read before the append, so it is the index the label is about to get: the first
    // label gets 0.
    m_index.insert(key, int(m_labels.size()));
    m_labels.append(trimmed);
}

int AnswerLabels::position(const QString &label) const
{
    return m_index.value(fw::CaseBlindText{fw::trim(label)}, -1);
}

bool AnswerLabels::contains(const QString &label) const
{
    return m_index.contains(fw::CaseBlindText{fw::trim(label)});
}

void AnswerLabels::clear()
{
    m_labels.clear();
    m_index.clear();
}

fw::FolderItem SessionContext::courseFolder() const
{
    return openCourse ? openCourse() : rootFolder;
}

CourseFolders &SessionContext::courseFolders()
{
    const QString course = courseFolder().path();
    if (folders.course.isEmpty()) {
        folders.course = course; // what was kept before the course was known stays
    } else if (folders.course != course) {
        // The whole object is replaced, so the black list goes along with the folders. A reference
        // taken earlier then shows the new course's values.
        folders = CourseFolders();
        folders.course = course;
    }
    return folders;
}

std::optional<QString> SessionContext::setting(const QString &key) const
{
    if (!settings)
        return std::nullopt;
    try {
        return settings(key);
    } catch (...) {
        // The settings store absorbs every failure and gives the default.
        return std::nullopt;
    }
}

double SessionContext::settingNumber(const QString &key, double defaultValue) const
{
    const auto value = setting(key);
    // The default stands in only for an absent setting; a text that is present is converted,
    // whatever it holds.
    return value ? fw::val(*value) : defaultValue;
}

int SessionContext::settingInt(const QString &key, int defaultValue) const
{
    const auto value = setting(key);
    return value ? fw::toInt32(fw::val(*value)) : defaultValue;
}

QString SessionContext::settingText(const QString &key, const QString &defaultValue) const
{
    const auto value = setting(key);
    return value ? *value : defaultValue;
}

void SessionContext::message(const QString &text) const
{
    if (showMessage)
        showMessage(text);
}

SaveMessage SaveMessage::unwritten(const fw::FolderItem &file, const fw::IoStatus &status)
{
    SaveMessage told(QStringLiteral("Error saving lecture data"));
    told.explanation = QStringLiteral("Couldn't open ") + file.absolutePath() + QStringLiteral(" for writing\n\n")
                       + status.message() + QLatin1Char('.');
    told.warning = true;
    return told;
}

QString UnwrittenFile::reason() const
{
    if (status.message().contains(file.path()))
        return status.message();
    return file.absolutePath() + QStringLiteral(": ") + status.message();
}

SaveMessage SaveMessage::unwritten(const std::vector<UnwrittenFile> &files)
{
    if (files.size() == 1)
        return unwritten(files.front().file, files.front().status);
    SaveMessage told(QStringLiteral("Error saving lecture data"));
    told.explanation = QStringLiteral("Couldn't open these files for writing:\n");
    for (const UnwrittenFile &f : files)
        told.explanation += QLatin1Char('\n') + f.reason() + QLatin1Char('.');
    told.warning = true;
    return told;
}

void SessionContext::tell(const SaveMessage &told) const
{
    // Without showWarning, the heading and explanation are joined into one text with a blank line
    // between them, so the reason still reaches showMessage.
    if (told.warning && showWarning)
        showWarning(told.message, told.explanation);
    else
        message(told.explanation.isEmpty() ? told.message : told.message + QStringLiteral("\n\n") + told.explanation);
}

void SessionContext::error(const QString &line) const
{
    if (logError)
        logError(line);
}

} // namespace session
