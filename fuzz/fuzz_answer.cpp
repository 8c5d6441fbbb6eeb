// Any bytes in: the value of a plain decimal number, or -1; and every 32-bit
// value written in decimal comes back as itself.
#include "practice/UnitMainQuorbel.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// An independent reading of the same rule, on top of std::from_chars.
std::optional<int> plainDecimal(const QString &text)
{
    std::string ascii;
    for (QChar c : text) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
        ascii += char(c.unicode());
    }
    const auto first = ascii.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    const auto last = ascii.find_last_not_of(" \t");
    std::string number = ascii.substr(first, last - first + 1);
    // std::from_chars takes a minus but no plus, so the plus is removed by hand. What follows must
    // then not start with a minus, or "+-5" would pass as -5.
    const bool plus = number[0] == '+';
    if (plus)
        number.erase(0, 1);
    if (number.empty() || (plus && number[0] == '-')
        || number.find_first_not_of("-0123456789") != std::string::npos
        || number.find('-', 1) != std::string::npos || number == "-")
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A number past the range of int ends here: "2147483648" gives an out-of-range error and so no
    // value.
    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return value;
}

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // -1 stands both for unreadable text and for a written "-1", so the two cannot be told apart
    // in this comparison.
    check(UnitMainQuorbel::zahl_aus_text(text) == plainDecimal(text).value_or(-1));

    if (size >= 4) {
        std::int32_t value = 0;
        std::memcpy(&value, data, sizeof value);
        const QString decimal = QString::number(value);
        check(UnitMainQuorbel::zahl_aus_text(decimal) == value);
        check(UnitMainQuorbel::zahl_aus_text(u"  "_s + decimal + u"\t"_s) == value);
        // Only for values without a sign of their own: in front of -5 these prefixes would make
        // "+-5" and "000-5", which are not plain numbers.
        if (value >= 0) {
            check(UnitMainQuorbel::zahl_aus_text(u"+"_s + decimal) == value);
            check(UnitMainQuorbel::zahl_aus_text(u"000"_s + decimal) == value);
        }
    }
    return 0;
}
