// The rows of the one summary table that bench/run.sh gathers from every benchmark program.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace benchTable {

// One row of the table run.sh heads with these seven columns: one measure against its floor (the least its step can
// cost) and, where there is one, against the toolkit's bare floor, with its goal and verdict, or "reported" where no
// goal can be met or kept.
struct Row {
    std::string measure, value;
    std::string floor = "-", ratio = "-";
    std::string bareFloor = "-", bareRatio = "-";
    std::string goal;
};

// Each program prints its rows to stdout as Markdown lines starting "| "; run.sh picks out exactly
// those lines, so nothing else a program prints may start that way.
inline void row(const Row& r) {
    std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", r.measure.c_str(), r.value.c_str(), r.floor.c_str(),
                r.ratio.c_str(), r.bareFloor.c_str(), r.bareRatio.c_str(), r.goal.c_str());
    std::fflush(stdout);
}

inline std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A ratio against its goal, e.g. "1.07x" and "<= 1.10x: met".
inline std::string times(double ratio) { return fixed(ratio, 2) + "x"; }

inline std::string verdict(bool met, std::string_view goal) { return std::string(goal) + (met ? ": met" : ": MISSED"); }

// The verdict of a ratio against its largest acceptable value.
inline std::string atMost(double ratio, double goal) { return verdict(ratio <= goal, "<= " + times(goal)); }

// The verdict of a figure that is reported with no goal.
inline std::string reported(std::string_view why) { return "no goal (" + std::string(why) + "): reported"; }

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
