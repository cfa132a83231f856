#include "meridian_cut.hpp"

#include <algorithm>
#include <cstdint>

#include "great_circle.hpp"

double CutMeridian(std::vector<double> longitudes, const std::vector<LongitudeLink>& links) {
  std::sort(longitudes.begin(), longitudes.end());
  longitudes.erase(std::unique(longitudes.begin(), longitudes.end()), longitudes.end());
  const std::size_t gaps = longitudes.size();
  if (gaps < 2) return 180;
  // Gap k runs east from the k-th longitude to the next; the last one runs
  // over the antimeridian to the first. A link's shorter way covers a run of
  // whole gaps, counted as the steps of a difference array.
  std::vector<std::int64_t> step(gaps + 1, 0);
  const auto index = [&](double longitude) {
    return static_cast<std::size_t>(std::lower_bound(longitudes.begin(), longitudes.end(), longitude) -
                                    longitudes.begin());
  };
  for (const LongitudeLink& link : links) {
    const std::size_t west = index(std::min(link.From, link.To)), east = index(std::max(link.From, link.To));
    if (west == east) continue;
    if (ShortWayCrossesAntimeridian(link.From, link.To)) {
      ++step[east], --step[gaps], ++step[0], --step[west];
    } else {
      ++step[west], --step[east];
    }
  }
  std::vector<std::int64_t> crossed(gaps);
  std::int64_t running = 0;
  for (std::size_t k = 0; k < gaps; ++k) crossed[k] = running += step[k];
  const std::int64_t fewest = *std::min_element(crossed.begin(), crossed.end());
  if (crossed[gaps - 1] == fewest) return 180;
  std::size_t widest = gaps;
  for (std::size_t k = 0; k + 1 < gaps; ++k)
    if (crossed[k] == fewest &&
        (widest == gaps || longitudes[k + 1] - longitudes[k] > longitudes[widest + 1] - longitudes[widest]))
      widest = k;
  return (longitudes[widest] + longitudes[widest + 1]) / 2;
}
