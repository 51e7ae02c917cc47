// What the web polling service and its settings file hand the instructor program: any bytes
// read as a SOAP answer, a votes document, a course-details or institution list, a settings
// file or a course's switch file, never crashing, and the pending web answers keep their
// promises (one record per participant, no blank answer, the poll asked for).
#include "common/web/WebVotingConfig.h"
#include "framework/net/SoapCall.h"
#include "instructor/web/WebPollFlow.h"
#include "instructor/web/modGeneralFunctions.h"

#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    const fw::net::SoapResult r = fw::net::readSoapAnswer(QStringLiteral("FetchVotesMAC"), bytes);
    if (r.outcome != fw::net::SoapResult::Outcome::Value && !r.value.isEmpty())
        std::abort();

    std::vector<instructor::webpolling> pending;
    pending.push_back({QStringLiteral("1"), 1, QStringLiteral("Ann"), QStringLiteral("A")});
    const int taken = modGeneralFunctions::mergeVotes(text, QStringLiteral("S1"), 1, pending);
    if (taken < 0 || pending.size() > std::size_t(taken) + 1)
        std::abort();
    QSet<QString> seen;
    for (const auto &p : pending) {
        if (p.Vote.trimmed().isEmpty() || p.QuestionIDX != 1 || seen.contains(p.RemoteID.trimmed().toLower()))
            std::abort();
        seen.insert(p.RemoteID.trimmed().toLower());
    }

    if (const auto doc = web::WebVotingConfig::parse(bytes)) {
        if (doc->root())
            for (const auto &e : doc->root()->elements())
                (void)e->attribute(QStringLiteral("UnivName")), (void)e->elementCount();
    }
    (void)modGeneralFunctions::CheckConfigText(text);
    (void)modGeneralFunctions::webId(text);
    return 0;
}
