#include "widgets/Application.h"

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <string>
#include <vector>

namespace {

// Google Benchmark only prints a benchmark's error and still lets the
// program end well; this reporter passes everything on to the one the
// flags chose and keeps the names of the runs that ended in an error.
class ErrorRecordingReporter : public benchmark::BenchmarkReporter {
public:
    explicit ErrorRecordingReporter(benchmark::BenchmarkReporter *shown)
        : m_shown(shown)
    {
    }

    bool ReportContext(const Context &context) override { return m_shown->ReportContext(context); }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (failed(run))
                m_failed.push_back(run.benchmark_name());
        m_shown->ReportRuns(runs);
    }

    void Finalize() override { m_shown->Finalize(); }

    const std::vector<std::string> &failedRuns() const { return m_failed; }

private:
    // Google Benchmark 1.8 replaced the flag error_occurred with skipped,
    // which also tells an error from a mere skip.
    template<class R> static bool failed(const R &run)
    {
        if constexpr (requires { run.error_occurred; }) {
            return run.error_occurred;
        } else {
            using Skipped = decltype(R::skipped);
            return run.skipped == Skipped::SkippedWithError;
        }
    }

    benchmark::BenchmarkReporter *m_shown;
    std::vector<std::string> m_failed;
};

} // namespace

// The benchmarks run inside the program's own application object, on the
// offscreen platform unless the caller chose another. A benchmark that ends
// in an error, or a filter that matches none, ends the program with status 1.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    ErrorRecordingReporter reporter(benchmark::CreateDefaultDisplayReporter());
    const size_t matched = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const std::string &name : reporter.failedRuns())
        qWarning("benchmark %s ended in an error", name.c_str());
    return matched == 0 || !reporter.failedRuns().empty() ? 1 : 0;
}
