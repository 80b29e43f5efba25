// The rows of the one summary table that bench/run.sh gathers from every benchmark program.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace benchTable {

// Each program prints its rows to stdout as Markdown lines starting "| "; run.sh picks out exactly
// those lines, so nothing else a program prints may start that way.
inline void row(std::string_view measure, std::string_view value, std::string_view against, std::string_view ratio,
                std::string_view goal) {
    std::printf("| %.*s | %.*s | %.*s | %.*s | %.*s |\n", static_cast<int>(measure.size()), measure.data(),
                static_cast<int>(value.size()), value.data(), static_cast<int>(against.size()), against.data(),
                static_cast<int>(ratio.size()), ratio.data(), static_cast<int>(goal.size()), goal.data());
    std::fflush(stdout);
}

inline std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A ratio against its goal, e.g. "1.07x" and "<= 1.15x: met".
inline std::string times(double ratio) { return fixed(ratio, 2) + "x"; }

inline std::string verdict(bool met, std::string_view goal) { return std::string(goal) + (met ? ": met" : ": MISSED"); }

// The median and range of a probe's repeated measurements (at least one).
struct Summary {
    double median, min, max;
};

inline Summary summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    return {median, values.front(), values.back()};
}

}  // namespace benchTable
