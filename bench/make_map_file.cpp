// make_map_file: writes a map file of made-up but plausible stations for
// timing the tools on large inputs.
//
//   make_map_file LINES OUTPUT [--header N] [--order sorted|shuffled|reversed] [--seed S]
//                 [--one-sided K] [--world ZONES]
//   make_map_file --help
//
// LINES station lines follow N free-text header lines; every line ends with
// CR LF. Callsigns are distinct, every link is listed at both ends with the
// same link-type mark, and no line exceeds 255 characters, so a file without
// a header passes the checker without a fault. With --one-sided, K links at
// random lose the entry at one of their ends (fewer when the file has fewer
// links), for the checker to report and velfix to repair. With --world, the
// stations spread over the world as real networks do: clustered about the
// cities of a tz database zone table (zone1970.tab), a few cities holding
// most of them, each station linked to stations of its own city. The same
// arguments always give the same file.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "key_slots.hpp"

namespace {

constexpr std::size_t kMaxLineLength = 255;
constexpr int kMaxLinks = 5;
constexpr std::uint64_t kMaxStations = 50'000'000;

// splitmix64: small, fast and the same on every platform, unlike the
// distributions of <random>.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 <= result < bound, by scaling the top 32 bits (cheaper than a division;
  // the bias is far too small to matter here).
  std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>(((Next() >> 32) * bound) >> 32); }
  bool Percent(std::uint32_t chance) { return Below(100) < chance; }
  char Letter() { return static_cast<char>('A' + Below(26)); }
  char Digit() { return static_cast<char>('0' + Below(10)); }

 private:
  std::uint64_t state_;
};

// A callsign of up to 8 characters packed big-endian and padded with zero
// bytes, so that comparing the numbers compares the texts byte by byte with a
// prefix first.
using PackedCall = std::uint64_t;

PackedCall Pack(std::string_view call) {
  PackedCall packed = 0;
  for (std::size_t i = 0; i < 8; ++i)
    packed = (packed << 8) | (i < call.size() ? static_cast<unsigned char>(call[i]) : 0U);
  return packed;
}

void AppendUnpacked(std::string& out, PackedCall packed, bool lowerCase) {
  for (int shift = 56; shift >= 0; shift -= 8) {
    char c = static_cast<char>((packed >> shift) & 0xFF);
    if (c == 0) break;
    if (lowerCase && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out.push_back(c);
  }
}

// A regional network: most stations share a few national prefixes, some come
// from abroad; one digit for the call area, then a suffix of one to four
// letters, now and then a two-digit area. 4 to 8 characters in all.
std::string MakeCallsign(Random& random) {
  static constexpr std::array<std::string_view, 12> kHomePrefixes = {"QQ", "QR", "QS", "QX", "QY", "QZ",
                                                                     "XQ", "XR", "Q",  "X",  "ZQ", "ZR"};
  std::string call;
  const std::uint32_t origin = random.Below(100);
  if (origin < 80) {
    call = kHomePrefixes[random.Below(kHomePrefixes.size())];
  } else if (origin < 90) {
    call = {random.Letter(), random.Letter()};
  } else {
    call = {random.Digit(), random.Letter()};  // prefixes such as 9Q sort before letters
  }
  call.push_back(random.Digit());
  if (random.Percent(4)) call.push_back(random.Digit());
  const std::uint32_t form = random.Below(100);
  std::size_t suffix = form < 8 ? 1 : form < 38 ? 2 : form < 92 ? 3 : 4;
  if (call.size() + suffix < 4) suffix = 4 - call.size();
  suffix = std::min(suffix, 8 - call.size());
  for (std::size_t i = 0; i < suffix; ++i) call.push_back(random.Letter());
  return call;
}

// Open addressing over packed callsigns; 0 marks a free slot (no callsign
// packs to 0).
class CallSet {
 public:
  explicit CallSet(std::size_t expected) {
    std::size_t size = 16;
    while (size < expected * 2) size *= 2;
    slots_.assign(size, 0);
  }
  bool Insert(PackedCall call) {
    PackedCall& slot = slots_[FindKeySlot(
        slots_, call, [](PackedCall slot) { return slot == 0; }, [](PackedCall slot) { return slot; })];
    if (slot == call) return false;
    slot = call;
    return true;
  }

 private:
  std::vector<PackedCall> slots_;
};

// Distinct callsigns in ascending order.
std::vector<PackedCall> MakeCallsigns(Random& random, std::size_t count) {
  CallSet seen(count);
  std::vector<PackedCall> calls;
  calls.reserve(count);
  while (calls.size() < count) {
    const PackedCall call = Pack(MakeCallsign(random));
    if (seen.Insert(call)) calls.push_back(call);
  }
  std::sort(calls.begin(), calls.end());
  return calls;
}

struct Links {
  std::vector<std::uint32_t> Partner;  // kMaxLinks slots per station
  std::vector<char> Type;              // the mark, or 0 for none
  std::vector<std::uint8_t> Count;
};

// Each station wants 0 to 5 links; the wishes are paired at random, within
// the station's city when `cityOf` gives one. A pair that would link a
// station to itself or repeat a link is dropped, so no station gets more
// links than it wanted. Both ends get the same mark.
Links MakeLinks(Random& random, std::uint32_t stations, const std::vector<std::uint32_t>& cityOf) {
  static constexpr std::array<std::uint32_t, kMaxLinks + 1> kWishPercent = {10, 20, 25, 20, 15, 10};
  std::vector<std::uint32_t> wishes;
  wishes.reserve(static_cast<std::size_t>(stations) * 3);
  for (std::uint32_t s = 0; s < stations; ++s) {
    std::uint32_t roll = random.Below(100);
    int want = 0;
    while (roll >= kWishPercent[want]) roll -= kWishPercent[want++];
    wishes.insert(wishes.end(), static_cast<std::size_t>(want), s);
  }
  for (std::size_t i = wishes.size(); i > 1; --i)
    std::swap(wishes[i - 1], wishes[random.Below(static_cast<std::uint32_t>(i))]);
  if (!cityOf.empty())
    std::stable_sort(wishes.begin(), wishes.end(),
                     [&cityOf](std::uint32_t a, std::uint32_t b) { return cityOf[a] < cityOf[b]; });

  Links links;
  links.Partner.assign(static_cast<std::size_t>(stations) * kMaxLinks, 0);
  links.Type.assign(links.Partner.size(), 0);
  links.Count.assign(stations, 0);
  const auto linked = [&links](std::uint32_t a, std::uint32_t b) {
    const std::uint32_t* first = &links.Partner[static_cast<std::size_t>(a) * kMaxLinks];
    return std::find(first, first + links.Count[a], b) != first + links.Count[a];
  };
  const auto add = [&links](std::uint32_t a, std::uint32_t b, char mark) {
    const std::size_t slot = static_cast<std::size_t>(a) * kMaxLinks + links.Count[a]++;
    links.Partner[slot] = b;
    links.Type[slot] = mark;
  };
  static constexpr std::string_view kMarks = "!$%&@";
  for (std::size_t i = 0; i + 1 < wishes.size(); i += 2) {
    const std::uint32_t a = wishes[i];
    const std::uint32_t b = wishes[i + 1];
    if (a == b || linked(a, b)) continue;
    const std::uint32_t roll = random.Below(100);
    const char mark = roll < 50 ? 0 : roll < 75 ? '#' : kMarks[random.Below(kMarks.size())];
    add(a, b, mark);
    add(b, a, mark);
  }
  return links;
}

// Takes one entry out of each of `count` links chosen at random, so that the
// other end's entry is left one-sided.
void MakeOneSided(Random& random, Links& links, std::uint32_t stations, std::uint64_t count) {
  const auto slotOf = [&links](std::uint32_t a, std::uint32_t b) -> std::size_t {
    const std::size_t first = static_cast<std::size_t>(a) * kMaxLinks;
    for (std::size_t slot = first; slot < first + links.Count[a]; ++slot)
      if (links.Partner[slot] == b) return slot;
    return SIZE_MAX;
  };
  std::uint64_t attempts = 100 * count + 1000;
  while (count > 0 && stations > 0 && attempts-- > 0) {
    const std::uint32_t a = random.Below(stations);
    if (links.Count[a] == 0) continue;
    const std::size_t slot = static_cast<std::size_t>(a) * kMaxLinks + random.Below(links.Count[a]);
    if (slotOf(links.Partner[slot], a) == SIZE_MAX) continue;  // one-sided already
    const std::size_t last = static_cast<std::size_t>(a) * kMaxLinks + --links.Count[a];
    links.Partner[slot] = links.Partner[last];
    links.Type[slot] = links.Type[last];
    --count;
  }
}

void AppendNumber(std::string& out, std::uint32_t value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

struct City {
  double Latitude, Longitude;
};

// The cities of a zone table: its second column, ±DDMM±DDDMM or
// ±DDMMSS±DDDMMSS.
std::vector<City> ReadCities(const std::string& name) {
  std::ifstream file(name);
  if (!file) {
    std::perror(name.c_str());
    std::exit(1);
  }
  std::vector<City> cities;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string codes, coordinates;
    fields >> codes >> coordinates;
    const std::size_t split = coordinates.find_first_of("+-", 1);
    if (split == std::string::npos) continue;
    const auto degrees = [](const std::string& text, std::size_t degreeDigits) {
      const double sign = text[0] == '-' ? -1 : 1;
      const double whole = std::stod(text.substr(1, degreeDigits));
      const double minutes = std::stod(text.substr(1 + degreeDigits, 2));
      const double seconds = text.size() > 3 + degreeDigits ? std::stod(text.substr(3 + degreeDigits, 2)) : 0;
      return sign * (whole + minutes / 60 + seconds / 3600);
    };
    cities.push_back({degrees(coordinates.substr(0, split), 2), degrees(coordinates.substr(split), 3)});
  }
  if (cities.empty()) {
    std::fprintf(stderr, "make_map_file: no cities in %s\n", name.c_str());
    std::exit(1);
  }
  return cities;
}

// Each station's city: the cities in an order of their own, the k-th drawn
// about as often as 1/k, so that a few hold most of the stations.
std::vector<std::uint32_t> ChooseCities(std::uint64_t seed, std::uint32_t stations, std::size_t cities) {
  std::vector<double> weight(cities);
  double total = 0;
  for (std::size_t k = 0; k < cities; ++k) total = weight[k] = total + 1.0 / static_cast<double>(k + 1);
  std::vector<std::uint32_t> rank(cities);
  for (std::uint32_t k = 0; k < cities; ++k) rank[k] = k;
  Random order(seed ^ 0x636974696573ULL);
  for (std::size_t i = rank.size(); i > 1; --i)
    std::swap(rank[i - 1], rank[order.Below(static_cast<std::uint32_t>(i))]);
  std::vector<std::uint32_t> cityOf(stations);
  for (std::uint32_t s = 0; s < stations; ++s) {
    Random random(seed ^ (0x5eed0000ULL + s));
    const double roll = static_cast<double>(random.Next() >> 11) / 9007199254740992.0 * total;
    const auto k = static_cast<std::size_t>(std::lower_bound(weight.begin(), weight.end(), roll) - weight.begin());
    cityOf[s] = rank[std::min(k, cities - 1)];
  }
  return cityOf;
}

// A 6-character locator some tens of kilometres about the city.
void AppendCityLocator(std::string& out, Random& random, const City& city) {
  const auto spread = [&random] {
    double sum = 0;
    for (int i = 0; i < 3; ++i) sum += random.Below(1 << 20) / static_cast<double>(1 << 20) - 0.5;
    return sum;
  };
  const double latitude = std::clamp(city.Latitude + 0.5 * spread(), -89.99, 89.99);
  double longitude = city.Longitude + 0.7 * spread();
  if (longitude >= 180) longitude -= 360;
  if (longitude < -180) longitude += 360;
  const double east = longitude + 180, north = latitude + 90;
  out.push_back(static_cast<char>('A' + static_cast<int>(east / 20)));
  out.push_back(static_cast<char>('A' + static_cast<int>(north / 10)));
  out.push_back(static_cast<char>('0' + static_cast<int>(std::fmod(east, 20) / 2)));
  out.push_back(static_cast<char>('0' + static_cast<int>(std::fmod(north, 10))));
  out.push_back(static_cast<char>('A' + static_cast<int>(std::fmod(east, 2) * 12)));
  out.push_back(static_cast<char>('A' + static_cast<int>(std::fmod(north, 1) * 24)));
}

void AppendLocator(std::string& out, Random& random) {
  static constexpr std::array<std::string_view, 6> kFields = {"JO", "JO", "JN", "IO", "KO", "JP"};
  out.append(kFields[random.Below(kFields.size())]);
  out.push_back(random.Digit());
  out.push_back(random.Digit());
  const bool lower = random.Percent(10);
  for (int i = 0; i < 2; ++i) out.push_back(static_cast<char>((lower ? 'a' : 'A') + random.Below(24)));
}

// In kHz, written with three decimals: 2 m, 70 cm and 23 cm, a few on 6 m and
// 10 m; now and then a blank field.
void AppendFrequency(std::string& out, Random& random) {
  const std::uint32_t band = random.Below(100);
  std::uint32_t khz;
  if (band < 8) {
    out.push_back(' ');
    return;
  } else if (band < 43) {
    khz = 144000 + 25 * random.Below(80);
  } else if (band < 78) {
    khz = 430000 + 25 * random.Below(400);
  } else if (band < 92) {
    khz = 1240000 + 25 * random.Below(2400);
  } else if (band < 97) {
    khz = 50000 + 10 * random.Below(200);
  } else {
    khz = 29000 + 10 * random.Below(70);
  }
  AppendNumber(out, khz / 1000);
  out.push_back('.');
  const std::uint32_t fraction = khz % 1000;
  out.push_back(static_cast<char>('0' + fraction / 100));
  out.push_back(static_cast<char>('0' + fraction / 10 % 10));
  out.push_back(static_cast<char>('0' + fraction % 10));
}

void AppendComment(std::string& out, Random& random) {
  static constexpr std::array<std::string_view, 24> kWords = {
      "Relay",   "north", "south",   "east",    "west",   "hilltop", "tower",    "club",
      "station", "node",  "gateway", "mailbox", "backup", "link",    "to",       "valley",
      "old",     "mill",  "water",   "school",  "church", "mast",    "portable", "test"};
  const std::size_t target = random.Below(41);
  const std::size_t start = out.size();
  while (out.size() - start < target) {
    const std::string_view word = kWords[random.Below(kWords.size())];
    const std::size_t room = target - (out.size() - start);
    const std::size_t needed = word.size() + (out.size() > start ? 1 : 0);
    if (needed > room) break;
    if (out.size() > start) out.push_back(' ');
    out.append(word);
  }
}

// The fields of a station's line come from a generator of its own, so a
// station reads the same whatever the order of the file: the shuffled and
// reversed files hold exactly the lines of the sorted one.
void AppendStation(std::string& out, std::uint64_t seed, const std::vector<PackedCall>& calls, const Links& links,
                   const std::vector<City>& cities, const std::vector<std::uint32_t>& cityOf, std::uint32_t s) {
  Random random(Random(seed + s).Next());
  AppendUnpacked(out, calls[s], false);
  out.push_back(',');
  if (cityOf.empty())
    AppendLocator(out, random);
  else
    AppendCityLocator(out, random, cities[cityOf[s]]);
  out.push_back(',');
  AppendNumber(out, 1 + random.Below(3));
  out.push_back(',');
  AppendFrequency(out, random);
  out.push_back(',');
  if (random.Percent(10))
    out.push_back(' ');
  else
    AppendNumber(out, 5 + random.Below(76));
  out.append(",(");
  for (std::size_t k = 0; k < links.Count[s]; ++k) {
    const std::size_t slot = static_cast<std::size_t>(s) * kMaxLinks + k;
    if (k > 0) out.append(random.Percent(10) ? ", " : ",");
    AppendUnpacked(out, calls[links.Partner[slot]], random.Percent(3));
    if (links.Type[slot] != 0) out.push_back(links.Type[slot]);
  }
  out.append("),");
  AppendComment(out, random);
}

std::string HeaderLine(std::size_t index, std::size_t count) {
  static constexpr std::array<std::string_view, 3> kOpening = {
      "# Velmark network map, region north", "# updated 2024-03-17 by the map keeper",
      "# one station per line, links in brackets, link mark after the callsign"};
  if (count >= 2 && index == count - 1) return "Callsign,Locator,Type,Frequency,Radius,(Links),Comment";
  if (index < kOpening.size()) return std::string(kOpening[index]);
  return "# note " + std::to_string(index - kOpening.size() + 1) + ": please keep this file sorted";
}

enum class Order { Sorted, Shuffled, Reversed };

struct Options {
  std::uint64_t Stations = 0;
  std::string Output;
  std::uint64_t Header = 0;
  Order LineOrder = Order::Sorted;
  std::uint64_t Seed = 1;
  std::uint64_t OneSided = 0;
  std::string Zones;  // the zone table of --world, or empty
};

constexpr const char* kUsage =
    "usage: make_map_file LINES OUTPUT [--header N] [--seed S] [--one-sided K]\n"
    "                     [--order sorted|shuffled|reversed] [--world ZONES]\n"
    "       make_map_file --help\n"
    "  LINES station lines after N header lines (default 0), in the order given\n"
    "  (sorted by default); K links made one-sided (default 0); ZONES a zone\n"
    "  table such as /usr/share/zoneinfo/zone1970.tab, whose cities the stations\n"
    "  cluster about\n";

[[noreturn]] void Usage(std::string_view problem) {
  std::fprintf(stderr, "make_map_file: %.*s\n%s", static_cast<int>(problem.size()), problem.data(), kUsage);
  std::exit(2);
}

std::uint64_t ParseCount(std::string_view text, std::string_view what) {
  std::uint64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size())
    Usage(std::string(what) + " must be a whole number: " + std::string(text));
  return value;
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  std::vector<std::string_view> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      // Asked for, the usage is the answer rather than a complaint.
      std::fputs(kUsage, stdout);
      std::exit(std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2);
    }
    if (arg.starts_with("--")) {
      if (i + 1 >= argc) Usage(std::string(arg) + " needs a value");
      const std::string_view value = argv[++i];
      if (arg == "--header") {
        options.Header = ParseCount(value, "--header");
      } else if (arg == "--seed") {
        options.Seed = ParseCount(value, "--seed");
      } else if (arg == "--one-sided") {
        options.OneSided = ParseCount(value, "--one-sided");
      } else if (arg == "--world") {
        options.Zones = value;
      } else if (arg == "--order") {
        if (value == "sorted")
          options.LineOrder = Order::Sorted;
        else if (value == "shuffled")
          options.LineOrder = Order::Shuffled;
        else if (value == "reversed")
          options.LineOrder = Order::Reversed;
        else
          Usage("unknown order " + std::string(value));
      } else {
        Usage("unknown option " + std::string(arg));
      }
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) Usage("expected LINES and OUTPUT");
  options.Stations = ParseCount(positional[0], "LINES");
  if (options.Stations > kMaxStations) Usage("LINES may be at most 50000000");
  options.Output = positional[1];
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  const auto stations = static_cast<std::uint32_t>(options.Stations);
  Random random(options.Seed);
  const std::vector<PackedCall> calls = MakeCallsigns(random, stations);
  const std::vector<City> cities = options.Zones.empty() ? std::vector<City>{} : ReadCities(options.Zones);
  const std::vector<std::uint32_t> cityOf =
      cities.empty() ? std::vector<std::uint32_t>{} : ChooseCities(options.Seed, stations, cities.size());
  Links links = MakeLinks(random, stations, cityOf);
  const std::uint64_t lineSeed = random.Next();
  // A generator of its own, so that the file without one-sided links stays
  // the same.
  Random faults(options.Seed ^ 0x6F6E652D73696465ULL);
  MakeOneSided(faults, links, stations, options.OneSided);

  std::vector<std::uint32_t> order(stations);
  for (std::uint32_t s = 0; s < stations; ++s) order[s] = s;
  if (options.LineOrder == Order::Reversed) std::reverse(order.begin(), order.end());
  if (options.LineOrder == Order::Shuffled)
    for (std::size_t i = order.size(); i > 1; --i)
      std::swap(order[i - 1], order[random.Below(static_cast<std::uint32_t>(i))]);

  std::FILE* file = std::fopen(options.Output.c_str(), "wb");
  if (!file) {
    std::perror(options.Output.c_str());
    return 1;
  }
  std::string out;
  out.reserve(1 << 21);
  const auto endLine = [&out](std::size_t lineStart) {
    if (out.size() - lineStart > kMaxLineLength) {
      std::fprintf(stderr, "make_map_file: internal error, a line of %zu characters\n", out.size() - lineStart);
      std::exit(1);
    }
    out.append("\r\n");
  };
  const auto flush = [&out, file](bool always) {
    if (!always && out.size() < (1 << 20)) return true;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    out.clear();
    return written;
  };

  bool ok = true;
  for (std::size_t h = 0; h < options.Header; ++h) {
    const std::size_t start = out.size();
    out.append(HeaderLine(h, options.Header));
    endLine(start);
    ok = ok && flush(false);
  }
  for (const std::uint32_t s : order) {
    const std::size_t start = out.size();
    AppendStation(out, lineSeed, calls, links, cities, cityOf, s);
    endLine(start);
    ok = ok && flush(false);
  }
  ok = flush(true) && ok;
  if (std::fclose(file) != 0 || !ok) {
    std::perror(options.Output.c_str());
    return 1;
  }
  return 0;
}
