// What both Google Benchmark programs share: robust defaults and the medians the summary table is made of.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace benchSupport {

// Repetitions run interleaved in random order and are summarised by their median, so a burst of
// load on a shared machine lands on no single benchmark; the command line may override these.
// Returns false when the command line held an argument Google Benchmark does not know.
inline bool initialise(int argc, char** argv) {
    static std::string defaults[] = {"--benchmark_repetitions=9", "--benchmark_enable_random_interleaving=true",
                                     "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.1"};
    std::vector<char*> args(argv, argv + argc);
    auto at = args.begin() + (argc > 0 ? 1 : 0);
    for (auto& option : defaults) {
        at = args.insert(at, option.data()) + 1;
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

// Keeps the console output and remembers each benchmark's median real time per iteration, in ns.
class MedianCollector final : public benchmark::ConsoleReporter {
public:
    // Plain text: colour codes would be left at the start of the next line, where a table row goes.
    MedianCollector() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                failed_ = true;
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                const double toNs = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
                medians_[run.run_name.function_name] = run.GetAdjustedRealTime() * toNs;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The median ns per iteration, or NaN when the benchmark did not run (left out by a filter).
    double median(const std::string& name) const {
        const auto found = medians_.find(name);
        return found == medians_.end() ? std::nan("") : found->second;
    }
    bool failed() const { return failed_; }

private:
    std::map<std::string, double> medians_;
    bool failed_ = false;
};

// Runs the benchmarks the command line selects into `collector`, then ends Google Benchmark; false
// when one of them failed.
inline bool runAll(MedianCollector& collector) {
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    return !collector.failed();
}

}  // namespace benchSupport
