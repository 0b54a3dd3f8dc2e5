#include "core/decimal.h"

#include <gtest/gtest.h>

using lumetra::parseDecimal;

TEST(ParseDecimal, AcceptsSignedDecimalsWithBlanksAround) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"0", 0},
        {"1", 1},
        {"-12", -12},
        {"+7", 7},
        {" 42 ", 42},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"1x", std::nullopt},
        {"x1", std::nullopt},
        {"1 2", std::nullopt},
        {"+-1", std::nullopt},
        {"++1", std::nullopt},
        {"+", std::nullopt},
        {"2147483648", std::nullopt},
        {"0x10", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseDecimal(text), expected) << '"' << text << '"';
}
