// The DOS delay check's measure of a span by the time of day.
#include <gtest/gtest.h>

#include "tests/dos/delay_check.h"

namespace {

dos::time at(int hour, int minute, int second, int hundredths) {
    // Designated initializers must follow the member order of dos::time, and the casts avoid
    // narrowing from int inside the braces.
    return {.minute = static_cast<std::uint8_t>(minute), .hour = static_cast<std::uint8_t>(hour),
            .hundredths = static_cast<std::uint8_t>(hundredths), .second = static_cast<std::uint8_t>(second)};
}

TEST(delay_check, measures_a_span_across_the_minute_hour_and_midnight) {
    // The midnight row gives 20 - 8639990 hundredths, which is negative, so a day's 8640000 is
    // added: 30 hundredths, 300 ms. Equal times stay 0, not a day.
    const struct {
        dos::time before, after;
        std::int32_t ms;
    } cases[] = {
        {at(14, 30, 0, 10), at(14, 30, 0, 40), 300},
        {at(14, 30, 59, 90), at(14, 31, 0, 20), 300},
        {at(10, 59, 59, 90), at(11, 0, 0, 20), 300},
        {at(23, 59, 59, 90), at(0, 0, 0, 20), 300},
        {at(9, 0, 0, 0), at(9, 0, 0, 0), 0},
    };
    // int{} makes a failure print the 8-bit fields as numbers, not characters.
    for (const auto& c : cases)
        EXPECT_EQ(elapsed_ms(c.before, c.after), c.ms)
            << int{c.before.hour} << ":" << int{c.before.minute} << ":" << int{c.before.second};
}

}  // namespace
