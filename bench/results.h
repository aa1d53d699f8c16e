// Collects the throughput of every benchmark in every round of the run and
// answers medians and spreads for the summary; shows the machine once and
// any failure as it happens.
#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Spread {
  double median = 0;
  double low = 0;   // first quartile
  double high = 0;  // third quartile
  size_t count = 0;
};

Spread SpreadOf(std::vector<double> values);

class Results : public benchmark::ConsoleReporter {
 public:
  explicit Results(bool color) : ConsoleReporter(color ? OO_ColorTabular : OO_Tabular) {}
  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;

  // The round the next runs belong to.
  void StartRound(int64_t round) { round_ = round; }

  // MB/s (10^6 bytes of stored samples per second) of each repetition.
  bool Has(const std::string& name) const { return rates_.count(name) != 0; }
  Spread Rate(const std::string& name) const;
  // numerator / denominator within each round (every benchmark runs once a
  // round, in shuffled order, so a busy spell of the machine falls on both
  // sides of most ratios): their median and quartiles.
  Spread Ratio(const std::string& numerator, const std::string& denominator) const;
  const std::map<std::string, std::string>& Errors() const { return errors_; }

 private:
  std::map<std::string, std::map<int64_t, double>> rates_;  // by round
  int64_t round_ = 0;
  bool contextShown_ = false;
  std::map<std::string, std::string> errors_;
};

}  // namespace bench
