#include "bench/results.h"

#include <algorithm>

namespace bench {
namespace {

double Quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0;
  const double at = q * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<size_t>(at);
  const size_t above = std::min(below + 1, sorted.size() - 1);
  const double fraction = at - static_cast<double>(below);
  return sorted[below] + (sorted[above] - sorted[below]) * fraction;
}

}  // namespace

Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return Spread{Quantile(values, 0.5), Quantile(values, 0.25), Quantile(values, 0.75),
                values.size()};
}

void Results::ReportRuns(const std::vector<Run>& runs) {
  // One line per benchmark: its median when it was repeated.
  std::vector<Run> shown;
  for (const Run& run : runs) {
    const std::string name = run.run_name.function_name;
    if (run.error_occurred) {
      errors_[name] = run.error_message;
      shown.push_back(run);
    } else if (run.run_type == Run::RT_Iteration) {
      const auto bytes = run.counters.find("bytes_per_second");
      if (bytes != run.counters.end()) rates_[name].push_back(bytes->second.value / 1e6);
      if (run.repetitions <= 1) shown.push_back(run);
    } else if (run.aggregate_name == "median") {
      shown.push_back(run);
    }
  }
  if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
}

Spread Results::Rate(const std::string& name) const {
  const auto found = rates_.find(name);
  return found == rates_.end() ? Spread{} : SpreadOf(found->second);
}

Spread Results::Ratio(const std::string& numerator, const std::string& denominator) const {
  const Spread a = Rate(numerator);
  const Spread b = Rate(denominator);
  if (a.count == 0 || b.count == 0 || b.low <= 0 || b.high <= 0) return Spread{};
  return Spread{a.median / b.median, a.low / b.high, a.high / b.low, std::min(a.count, b.count)};
}

}  // namespace bench
