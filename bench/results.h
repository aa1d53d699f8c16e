// Collects every repetition of every benchmark as it runs, shows one median
// line per benchmark, and answers medians and spreads for the summary.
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
  void ReportRuns(const std::vector<Run>& runs) override;

  // MB/s (10^6 bytes of stored samples per second) of each repetition.
  bool Has(const std::string& name) const { return rates_.count(name) != 0; }
  Spread Rate(const std::string& name) const;
  // plugin / other: the ratio of the medians, and the range from the
  // quartiles that lean most each way.
  Spread Ratio(const std::string& numerator, const std::string& denominator) const;
  const std::map<std::string, std::string>& Errors() const { return errors_; }

 private:
  std::map<std::string, std::vector<double>> rates_;
  std::map<std::string, std::string> errors_;
};

}  // namespace bench
