// Samples of one measured quantity, shown as "median (least-most)": benchmarks run what they compare
// interleaved, several times, and print the spread rather than one lucky or unlucky run.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

class TSpread {
public:
    void Add(double value) { FValues.push_back(value); }
    bool Empty() const { return FValues.empty(); }
    size_t Count() const { return FValues.size(); }

    double Median() const
    {
        if (FValues.empty())
            return 0;
        std::vector<double> v = FValues;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double Least() const { return FValues.empty() ? 0 : *std::min_element(FValues.begin(), FValues.end()); }
    double Most() const { return FValues.empty() ? 0 : *std::max_element(FValues.begin(), FValues.end()); }

    // "0.123 (0.110-0.140)" with the given printf format for each figure.
    std::string Text(const char* format = "%.3f") const
    {
        const std::string f = std::string(format) + " (" + format + "-" + format + ")";
        char buf[128];
        std::snprintf(buf, sizeof buf, f.c_str(), Median(), Least(), Most());
        return buf;
    }

private:
    std::vector<double> FValues;
};

// Ratios of paired runs: a / b for each pair taken in the same round.
inline TSpread PairedRatios(const std::vector<double>& a, const std::vector<double>& b)
{
    TSpread r;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0)
            r.Add(a[i] / b[i]);
    return r;
}
