// Any bytes as a session file and as an answer-key file: reading, scoring and writing back
// must neither crash nor hang, and what is written must read again.
#include "common/session/Lecture.h"
#include "common/session/SelfPaced.h"

#include "framework/io/TextCodec.h"

#include "fuzz/DefaultFlags.h"

#include <cstddef>
#include <cstdint>

// Session files past 4 KB repeat rows the smaller seeds already hold; libFuzzer's rare-feature
// bookkeeping, not the reader, took most of the time, and a lower threshold keeps its list short.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzing::addDefaultFlags(argc, argv, {"-max_len=4096", "-entropic_feature_frequency_threshold=32"});
    return 0;
}

namespace {

void readAndWriteBack(session::SessionContext &context, const QString &text)
{
    gradebook::Lecture lecture(context, QStringLiteral("L2401010000"));
    lecture.SelfPacedObject = std::make_unique<session::SelfPaced>();
    lecture.SelfPacedObject->AnswerKeyFiles.push_back(session::AnswerKeyCodec::read(text));
    // The instructor's two row rules read the same bytes.
    for (auto rule : {session::AnswerKeyCodec::RowRule::TestObject, session::AnswerKeyCodec::RowRule::Editor})
        (void)session::AnswerKeyCodec::readLines(text, rule);
    lecture.loadSessionText(text);
    for (const QString &remote : lecture.participants.list())
        (void)lecture.score(remote, -1);
    (void)lecture.averageScore();
    const QString written = lecture.sessionText();

    gradebook::Lecture again(context, QStringLiteral("L2401010000"));
    again.loadSessionText(written);

    (void)session::AnswerKeyCodec::write(lecture.SelfPacedObject->AnswerKeyFiles.front());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The session is read from text and written to text: with no course folder, its files
    // (the session file, its answer keys) are not looked up on disk at each construction.
    static session::SessionContext context;

    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    readAndWriteBack(context, fw::decodeText(bytes).text);
    // The labels an input added go with it, storage and all: memory that outlives an input
    // makes libFuzzer run that input again to look for a leak.
    context.uniqueResponses = session::AnswerLabels();
    return 0;
}
