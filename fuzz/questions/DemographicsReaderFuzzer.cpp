// The demographic pool's reader on any bytes. It never fails; a document it accepts is held
// as rows of 14 trimmed cells, and writing them and reading the result gives the same rows,
// the selected ones first.
#include "framework/core/Text.h"
#include "instructor/questions/DemographicPool.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool trimmed(const QString &text)
{
    return text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::optional<DemographicPool::Parsed> parsed = DemographicPool::parse(bytes);
    if (!parsed)
        return 0;
    if (!trimmed(parsed->autoAdvance))
        std::abort();
    DemographicPool pool;
    pool.selected = parsed->selected;
    pool.available = parsed->available;
    for (const auto *list : {&pool.selected, &pool.available})
        for (const DemographicQuestion &row : *list) {
            if (!row.cells[9].isEmpty())
                std::abort();
            for (const QString &cell : row.cells)
                if (!trimmed(cell))
                    std::abort();
        }
    const QByteArray written = pool.toBytes(parsed->autoAdvance);
    std::optional<DemographicPool::Parsed> again = DemographicPool::parse(written);
    if (!again || again->selected.size() != parsed->selected.size()
        || again->available.size() != parsed->available.size())
        std::abort();
    // Every cell comes back as it was, but the save-polling flag, which is written "True".
    const auto same = [](const std::vector<DemographicQuestion> &a, const std::vector<DemographicQuestion> &b) {
        for (std::size_t i = 0; i < a.size(); ++i)
            for (int c = 0; c < DemographicColumns::Count; ++c)
                if (c != DemographicColumns::iColSavePolling && a[i].cells[std::size_t(c)] != b[i].cells[std::size_t(c)])
                    return false;
        return true;
    };
    if (!same(again->selected, parsed->selected) || !same(again->available, parsed->available))
        std::abort();
    if (again->autoAdvance != parsed->autoAdvance)
        std::abort();
    return 0;
}
