// The survey's reader of "Demographics.xml" on any bytes, and the writing of voter lists back
// into what it accepted. It never fails: a refused file leaves an empty list; an accepted one
// gives trimmed titles and answers, questions not yet asked, and a comma form that splits
// back into as many fields as it joined.
#include "instructor/questions/modDemographic.h"

#include "framework/core/Text.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    modDemographic demo;
    demo.services.specialCharacters = QStringLiteral("`,~,!,@,#,$,^,&,*,(,),+,=,{,},[,],|,\\,:,;,\",',<,>,?,/");
    if (!demo.readQuestionList(bytes)) {
        if (!demo.Demographic.empty())
            std::abort();
        return 0;
    }
    for (const clsDemographic &q : demo.Demographic) {
        if (q.qIndex != -1 || q.pending())
            std::abort();
        for (int k = 0; k < 5; ++k) {
            if (q.answer(k) != fw::trim(q.answer(k)))
                std::abort();
            const QString csv = modDemographic::stringArrayToCsv(q.votes(k));
            if (csv != fw::trim(csv))
                std::abort();
        }
        (void)modDemographic::questionText(q);
    }
    return 0;
}
