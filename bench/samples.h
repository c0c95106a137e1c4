#pragma once
// One figure measured once per repetition of a benchmark (--benchmark_repetitions): a summary
// prints the median, which one slow or fast run does not move.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

class Samples {
 public:
  void Add(double value) { values_.push_back(value); }
  size_t size() const { return values_.size(); }
  // The middle value (the mean of the middle two for an even count); 0 when empty.
  double Median() const {
    if (values_.empty()) return 0.0;
    std::vector<double> v = values_;
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
    if (v.size() % 2 == 1) return v[mid];
    const double upper = v[mid];
    return 0.5 * (upper + *std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid)));
  }

 private:
  std::vector<double> values_;
};

}  // namespace bench
