/*
 * Files each benchmark's throughput under its name and round, and reduces the figures to a median
 * and quartiles. StartRound has to come before the runs of a round, because ReportRuns stores
 * under the current one. Rate then sums up one benchmark, while Ratio pairs two round by round.
 */
#include "bench/results.h"

#include <algorithm>

namespace bench {
namespace {

// Interpolates between neighbours and needs ascending input. For 10, 20, 30, 40 and q = 0.25 the
// position is 0.75, giving 17.5.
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

bool Results::ReportContext(const Context& context) {
  if (!contextShown_) ConsoleReporter::ReportContext(context);
  contextShown_ = true;
  // Answering false would tell the library not to run the benchmarks.
  return true;
}

void Results::ReportRuns(const std::vector<Run>& runs) {
  std::vector<Run> failed;
  for (const Run& run : runs) {
    // The full run name also carries a suffix for real time; function_name is the name as
    // registered, which lookups use.
    const std::string name = run.run_name.function_name;
    if (run.error_occurred) {
      errors_[name] = run.error_message;
      failed.push_back(run);
    } else if (run.run_type == Run::RT_Iteration) {
      const auto bytes = run.counters.find("bytes_per_second");
      // Repetitions inside a round, if asked for, count as rounds of their own.
      const int64_t key = round_ * 1024 + std::max<int64_t>(run.repetition_index, 0);
      // Round 2, repetition 3 has key 2051; rounds stay apart up to 1024 repetitions.
      if (bytes != run.counters.end()) rates_[name][key] = bytes->second.value / 1e6;
    }
  }
  if (!failed.empty()) ConsoleReporter::ReportRuns(failed);
}

Spread Results::Rate(const std::string& name) const {
  std::vector<double> values;
  const auto found = rates_.find(name);
  if (found != rates_.end()) {
    for (const auto& [repetition, rate] : found->second) values.push_back(rate);
  }
  return SpreadOf(values);
}

Spread Results::Ratio(const std::string& numerator, const std::string& denominator) const {
  const auto a = rates_.find(numerator);
  const auto b = rates_.find(denominator);
  std::vector<double> ratios;
  if (a != rates_.end() && b != rates_.end()) {
    for (const auto& [repetition, rate] : a->second) {
      const auto other = b->second.find(repetition);
      // Rounds missing on either side, or with a zero denominator, are left out.
      if (other != b->second.end() && other->second > 0) ratios.push_back(rate / other->second);
    }
  }
  return SpreadOf(ratios);
}

}  // namespace bench
