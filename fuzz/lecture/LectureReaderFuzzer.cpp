// Any bytes as an instructor session file: reading, scoring, the base display and writing
// back must neither crash nor hang, and what is written must read again.
#include "instructor/session/Lecture.h"

#include "framework/io/TextCodec.h"

#include "fuzz/DefaultFlags.h"

#include <cstddef>
#include <cstdint>

// As the session reader's target: inputs up to 4 KB, and a short rare-feature list.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzing::addDefaultFlags(argc, argv, {"-max_len=4096", "-entropic_feature_frequency_threshold=32"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The session is read from text and written to text: with no course folder, its files
    // (the session file, its answer keys) are not looked up on disk at each construction.
    static instructor::InstructorContext context = [] {
        instructor::InstructorContext c;
        c.VoteType = QStringLiteral("Alpha");
        return c;
    }();

    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = fw::decodeText(bytes).text;

    instructor::Lecture lecture(context, QStringLiteral("L2401010000"));
    context.currentSession = [&](bool) { return &lecture; };
    lecture.loadSessionText(text);
    for (const QString &remote : lecture.participants.list()) {
        (void)lecture.score(remote);
        (void)lecture.numAttempts(remote);
    }
    (void)lecture.maxScore();
    for (int i = 0; i < lecture.pollCount(); ++i) {
        lecture.poll(i)->SetLCDDisplayString();
        lecture.poll(i)->SetLCDDisplayStringSetToMostPopularVoteOnPollingStop();
    }
    const QString written = lecture.sessionText(QString(), QString());

    instructor::Lecture again(context, QStringLiteral("L2401010000"));
    context.currentSession = [&](bool) { return &again; };
    again.loadSessionText(written);
    context.currentSession = nullptr;
    return 0;
}
