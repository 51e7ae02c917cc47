// Feeds arbitrary bytes to the number readers, the format-mask engine and the field splitter.
// The first byte picks a split point: the bytes before it are the mask / separator, the rest
// the text; both are decoded as UTF-8 (invalid bytes become U+FFFD) and also as UTF-16.
#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void exercise(const QString &head, const QString &text)
{
    const double v = fw::val(text);
    const bool numeric = fw::isNumeric(text);
    if (numeric && std::isfinite(v)) {
        // A whole-text number must read back from its default text.
        const QString s = fw::str(v);
        const double back = fw::val(s);
        if (!std::isfinite(back) || (v != 0 && std::fabs(back - v) > std::fabs(v) * 1e-6))
            std::abort();
    }
    (void)fw::str(v);
    (void)fw::format(v, head);
    (void)fw::format(-v, head);
    (void)fw::format(0.0, head);
    (void)fw::format(123456.789, head);
    (void)fw::toInt32(v);
    (void)fw::round(v);
    (void)fw::hexValStop(text);
    (void)fw::hexValSkip(text);

    const int count = fw::countFields(text, head);
    if (count < 1)
        std::abort();
    if (!fw::nthField(text, head, count + 1).isEmpty())
        std::abort();
    const int index = head.isEmpty() ? 1 : int(head.at(0).unicode() % 8);
    (void)fw::nthField(text, head, index);
    if (!head.isEmpty() && fw::split(text, head).size() != count)
        std::abort();
    (void)fw::inStr(index, text, head);
    (void)fw::inStrRev(text, head, index - 2);
    (void)fw::mid(text, index - 3, fw::toInt32(v) % 100);
    (void)fw::replaceAll(text, head, text);
    (void)fw::trim(text);
}

// Case-blind equality, order and the hash key must agree.
void checkCaseBlind(const QString &a, const QString &b)
{
    const bool same = fw::equals(a, b);
    if (same != (fw::caseKey(a) == fw::caseKey(b)) || same != (fw::compare(a, b) == 0))
        std::abort();
    if (same && fw::CaseBlindHash{}(a) != fw::CaseBlindHash{}(b))
        std::abort();
    if (fw::compare(a, b) != -fw::compare(b, a))
        std::abort();
    const int byKeys = fw::caseKey(a).compare(fw::caseKey(b));
    if ((byKeys < 0) != (fw::compare(a, b) < 0))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    const size_t cut = 1 + std::min<size_t>(data[0], size - 1);
    const char *bytes = reinterpret_cast<const char *>(data);
    const QString head = QString::fromUtf8(bytes + 1, qsizetype(cut - 1));
    const QString text = QString::fromUtf8(bytes + cut, qsizetype(size - cut));
    exercise(head, text);
    checkCaseBlind(head, text);
    checkCaseBlind(fw::upper(text), text);
    checkCaseBlind(fw::lower(text), fw::upper(text));
    const QString wide = QString::fromUtf16(reinterpret_cast<const char16_t *>(data), qsizetype(size / 2));
    exercise(fw::left(wide, 6), fw::mid(wide, 7));
    return 0;
}
