// The course-system table.
#include "common/coursesystem/CourseSystems.h"

#include "framework/core/Text.h"

namespace CourseSystems {

namespace {

// Canvas: 403 "403 Forbidden (Rate Limit Exceeded)" from its cost bucket, and 429 on
// servers that answer so; it names no wait, so the waits double from 2 s.
constexpr Throttle kCanvasThrottle{{{403, "Rate Limit Exceeded"}, {429, nullptr}}, "Retry-After", 2000, 32000};
// Desire2Learn: 429 with Retry-After; its bucket refills each minute, so an answer without
// one waits that out.
constexpr Throttle kD2LThrottle{{{429, nullptr}, {0, nullptr}}, "Retry-After", 5000, 60000};

using F = Family;
using L = FileLayout;

// kind numbers as StudentRoster::Kind gives them
constexpr System kRows[] = {
    {"WEBCTVISTA", "Web CT V", 1, "class.txt", "WebCT", "WebCT Vista", F::Middleware, L::WebCT, "UploadFile.csv", 0,
     false, nullptr, {}, "COMMA", "uploadfile.csv"},
    {"BB60|BB63|BB70", "BLACKBOARD|BB", 2, "gb_export.csv", "Blackboard", "Blackboard", F::Middleware, L::Blackboard,
     "UploadFile.csv", 0, false, nullptr, {}, "COMMA", "uploadfile.csv"},
    {"BB91", "", 2, "gb_export.csv", "Blackboard", "Blackboard", F::BB91, L::Blackboard, "UploadFile.csv", 0, false,
     nullptr, {}, nullptr, nullptr},
    {"ANGEL6.3|ANGEL7.2", "ANGEL", 3, "gradebook.csv", "ANGEL", "ANGEL", F::Middleware, L::Angel, "UploadFile.csv", 0,
     false, nullptr, {}, "COMMA", "uploadfile.csv"},
    {"MOODLE", "MOODLE", 4, "MoodleRoster.txt", "Moodle", "Moodle", F::Moodle, L::Moodle, "MoodleUpload.xls", 0, false,
     nullptr, {}, "TAB", nullptr},
    {"", "Web CT CE 4.1", 5, "class.txt", "WebCT", "Blackboard CE", F::Middleware, L::None, nullptr, 0, false, nullptr,
     {}, nullptr, nullptr},
    {"", "Web CT CE 6.1", 6, "class.txt", "WebCT", "Blackboard CE", F::Middleware, L::None, nullptr, 0, false, nullptr,
     {}, nullptr, nullptr},
    {"", "BB73", 7, "gb_export.csv", "Blackboard", "Blackboard", F::Middleware, L::None, nullptr, 0, false, nullptr, {},
     nullptr, nullptr},
    {"", "BB80", 8, "gb_export.csv", "Blackboard", "Blackboard", F::Middleware, L::None, nullptr, 0, false, nullptr, {},
     nullptr, nullptr},
    {"SAKAI", "SAKAI", 9, "sakaigradebook.csv", "Sakai", "Sakai", F::Sakai, L::Sakai, "UploadFile.csv", 0, false,
     nullptr, {}, nullptr, nullptr},
    // The routes the sync program uses (enrolments, roles, a user's enrolment; class lists,
    // grade objects and values) and the members it reads keep their form up to these versions.
    {"D2L", "D2L", 10, "gradesexport.csv", "Desire2Learn", "Desire2Learn", F::D2L, L::D2L, "UploadFile.csv", 0, false,
     &kD2LThrottle, {{"lp", 1, 53}, {"le", 1, 92}}, nullptr, nullptr},
    // Canvas pages hold 10 by default and at most 100.
    {"CANVAS", "CANVAS", 11, "roster_canvas.csv", "Canvas", "Canvas", F::Canvas, L::Canvas, "UploadFile.csv", 100, true,
     &kCanvasThrottle, {}, nullptr, nullptr},
};

} // namespace

QStringList listed(const char* list)
{
    if (!list || !*list)
        return {};
    return QString::fromLatin1(list).split(QLatin1Char('|'));
}

const QList<const System*>& all()
{
    static const QList<const System*> rows = [] {
        QList<const System*> out;
        for (const System& row : kRows)
            out << &row;
        return out;
    }();
    return rows;
}

const System* forTypeCode(const QString& code)
{
    const QString value = fw::upper(fw::trim(code));
    for (const System& row : kRows) {
        if (listed(row.typeCodes).contains(value))
            return &row;
    }
    return nullptr;
}

const System* forSetting(const QString& setting)
{
    const QString value = fw::trim(setting);
    for (const System& row : kRows) {
        for (const QString& name : listed(row.settings)) {
            if (fw::equals(value, name))
                return &row;
        }
    }
    return nullptr;
}

const System* forUpperSetting(const QString& setting)
{
    const QString value = fw::upper(fw::trim(setting));
    for (const System& row : kRows) {
        for (const QString& name : listed(row.settings)) {
            if (value == fw::upper(name))
                return &row;
        }
    }
    return nullptr;
}

const System* forRosterKind(int kind)
{
    if (kind == 0)
        return nullptr;
    for (const System& row : kRows) {
        if (row.rosterKind == kind)
            return &row;
    }
    return nullptr;
}

const System* forFamily(Family family)
{
    for (const System& row : kRows) {
        if (row.family == family)
            return &row;
    }
    return nullptr;
}

Family familyOf(const QString& typeCode)
{
    const System* row = forTypeCode(typeCode);
    return row ? row->family : Family::Middleware;
}

bool isFamily(const QString& typeCode, Family family)
{
    const System* row = forTypeCode(typeCode);
    return row && row->family == family;
}

} // namespace CourseSystems
