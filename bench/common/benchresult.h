#pragma once
// The one line per figure that bench/run.sh gathers into its summary table:
//   RESULT <name> <value> <unit> <reference> <ratio> <target> MET|MISSED|INFO <what is compared>
// The reference is in the value's unit and ratio = value / reference; target
// is what must hold ("-" where no target was set).
#include <cmath>
#include <cstdio>
#include <string>

enum class Verdict { Met, Missed, Info };

inline Verdict verdictOf(bool met)
{
    return met ? Verdict::Met : Verdict::Missed;
}

// Enough digits to compare, few enough to read.
inline std::string benchNumber(double value)
{
    const double size = std::fabs(value);
    const char *format = size >= 1000 ? "%.0f" : size >= 100 ? "%.1f" : size >= 1 ? "%.2f" : "%.3f";
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

inline void printResult(const char *name, double value, const char *unit, double reference, const char *target,
    Verdict verdict, const char *what)
{
    static const char *const verdicts[] = { "MET", "MISSED", "INFO" };
    std::printf("RESULT %s %s %s %s %.3f %s %s %s\n", name, benchNumber(value).c_str(), unit,
        benchNumber(reference).c_str(), reference != 0 ? value / reference : 0.0, target, verdicts[int(verdict)], what);
    std::fflush(stdout);
}
