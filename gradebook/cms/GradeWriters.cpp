// The dispatch's table of grade writers: one entry per course-system kind.
#include "gradebook/cms/Angel.h"
#include "gradebook/cms/BlackBoardExport.h"
#include "gradebook/cms/Canvas.h"
#include "gradebook/cms/D2L.h"
#include "gradebook/cms/GradeExporter.h"
#include "gradebook/cms/Moodle.h"
#include "gradebook/cms/Sakai.h"
#include "gradebook/cms/WebCT.h"

#include "common/roster/StudentRoster.h"

#include <functional>
#include <memory>

namespace gradebook::cms {

namespace {

using Make = std::function<std::unique_ptr<GradeExporter>(Reports_General &)>;

// Wraps a factory so that each export runs on a newly made exporter, which keeps the roster state
// one export leaves behind out of the next. The third argument, a file name, is ignored here; an
// exporter that needs it has to be registered with its own lambda.
CmsWriter writerOf(Make make)
{
    // The factory is copied into the writer, since the writer is called after this function has
    // returned.
    return [make](Reports_General &reports, const std::vector<Lecture *> &sessions, const QString &) {
        return make(reports)->exportedLectures(sessions);
    };
}

} // namespace

void registerGradeWriters(Reports_General &reports)
{
    const auto webct = [](WebCT::Version v) {
        // The version is captured by value for the same reason: v is gone by the time the exporter
        // is made.
        return writerOf([v](Reports_General &r) { return std::make_unique<WebCT>(r, v); });
    };
    reports.registerWriter(StudentRoster::WebCTVista, webct(WebCT::Version::Vista));
    reports.registerWriter(StudentRoster::WebCTCE4, webct(WebCT::Version::CE4));
    reports.registerWriter(StudentRoster::WebCTCE6, webct(WebCT::Version::CE6));
    // Two Blackboard kinds share one writer; only the Blackboard80 kind passes true and gets the
    // other layout.
    const CmsWriter classic = writerOf([](Reports_General &r) { return std::make_unique<BlackBoardExport>(r, false); });
    reports.registerWriter(StudentRoster::Blackboard, classic);
    reports.registerWriter(StudentRoster::Blackboard73, classic);
    reports.registerWriter(StudentRoster::Blackboard80,
                           writerOf([](Reports_General &r) { return std::make_unique<BlackBoardExport>(r, true); }));
    reports.registerWriter(StudentRoster::Angel, writerOf([](Reports_General &r) { return std::make_unique<Angel>(r); }));
    // Moodle does not go through writerOf because its constructor takes the file name, which
    // selects between its two forms of export.
    reports.registerWriter(StudentRoster::Moodle,
                           [](Reports_General &r, const std::vector<Lecture *> &sessions, const QString &fileName) {
                               return Moodle(r, fileName).exportedLectures(sessions);
                           });
    reports.registerWriter(StudentRoster::Sakai, writerOf([](Reports_General &r) { return std::make_unique<Sakai>(r); }));
    reports.registerWriter(StudentRoster::Desire2Learn, writerOf([](Reports_General &r) { return std::make_unique<D2L>(r); }));
    reports.registerWriter(StudentRoster::Canvas, writerOf([](Reports_General &r) { return std::make_unique<Canvas>(r); }));
}

} // namespace gradebook::cms
