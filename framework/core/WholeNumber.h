#pragma once
// The one checked conversion of a number read from outside input (files, answers of
// servers, settings) to an integer. A plain cast of a double out of the integer's range is
// undefined behaviour; readers use these instead of casting themselves.
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

namespace fw {

// Both truncate toward zero and keep the result within [low, high] (by default the whole
// range of Int):
//  - toIntSaturated: a value below low gives low, above high gives high; NaN gives 0, or the
//    bound nearer to 0 when 0 is outside the range. For a number that only needs to be big
//    or small ("level 3e9" is as urgent as any level past the highest).
//  - toIntChecked: NaN and values outside give nullopt. For a number whose range is part of
//    its meaning (an index, a count that is refused when it makes no sense).
// toIntSaturated<std::int32_t>(x) == toInt32(x) for every x (Number.h).
struct WholeNumber
{
    enum class Where { In, Below, Above, NaN } where;
    std::int64_t value; // the truncated value when In
};
WholeNumber wholeNumberIn(double value, std::int64_t low, std::int64_t high);

template <std::integral Int>
Int toIntSaturated(double value, Int low = std::numeric_limits<Int>::min(), Int high = std::numeric_limits<Int>::max())
{
    static_assert(std::is_signed_v<Int> || sizeof(Int) < 8, "a 64-bit unsigned range does not fit");
    const WholeNumber w = wholeNumberIn(value, std::int64_t(low), std::int64_t(high));
    switch (w.where) {
    case WholeNumber::Where::In: return Int(w.value);
    case WholeNumber::Where::Below: return low;
    case WholeNumber::Where::Above: return high;
    case WholeNumber::Where::NaN: break;
    }
    return low > 0 ? low : (high < 0 ? high : Int(0));
}

template <std::integral Int>
std::optional<Int> toIntChecked(double value, Int low = std::numeric_limits<Int>::min(),
                                Int high = std::numeric_limits<Int>::max())
{
    static_assert(std::is_signed_v<Int> || sizeof(Int) < 8, "a 64-bit unsigned range does not fit");
    const WholeNumber w = wholeNumberIn(value, std::int64_t(low), std::int64_t(high));
    if (w.where != WholeNumber::Where::In)
        return std::nullopt;
    return Int(w.value);
}

} // namespace fw
