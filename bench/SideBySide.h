#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

// Times the program's way and Qt's floor in turns within one iteration, so
// that both see the same load on a shared machine. The program's time is
// the benchmark's own time; the floor and the ratios are its counters.
class SideBySide {
public:
    template<class Work> void program(Work &&work) { m_program.push_back(timed(work)); }
    template<class Work> void floor(Work &&work) { m_floor.push_back(timed(work)); }

    // Both, the first one first in one turn and second in the next, so that
    // neither is always the one that finds the caches cold.
    template<class Program, class Floor> void both(Program &&programWork, Floor &&floorWork)
    {
        if (m_program.size() % 2 == 0) {
            program(programWork);
            floor(floorWork);
        } else {
            floor(floorWork);
            program(programWork);
        }
    }

    // Call at the end of each iteration.
    void endIteration(benchmark::State &state) { state.SetIterationTime(m_program.back()); }

    // Medians, and the 90th percentile when asked; quantiles are taken over
    // single iterations, so one slow run shows in p90 and not in the median.
    void report(benchmark::State &state, bool withP90 = false)
    {
        if (m_program.empty() || m_floor.empty())
            return;
        const double programMedian = quantile(m_program, 0.5);
        const double floorMedian = quantile(m_floor, 0.5);
        state.counters["program_med_us"] = programMedian * 1e6;
        state.counters["floor_med_us"] = floorMedian * 1e6;
        state.counters["ratio_med"] = programMedian / floorMedian;
        if (withP90) {
            const double programP90 = quantile(m_program, 0.9);
            const double floorP90 = quantile(m_floor, 0.9);
            state.counters["program_p90_us"] = programP90 * 1e6;
            state.counters["floor_p90_us"] = floorP90 * 1e6;
            state.counters["ratio_p90"] = programP90 / floorP90;
        }
    }

private:
    template<class Work> static double timed(Work &work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    static double quantile(std::vector<double> samples, double q)
    {
        const auto at = samples.begin() + std::ptrdiff_t(q * double(samples.size() - 1) + 0.5);
        std::nth_element(samples.begin(), at, samples.end());
        return *at;
    }

    std::vector<double> m_program;
    std::vector<double> m_floor;
};
