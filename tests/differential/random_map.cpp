/*
 * Turns a stream of dice throws into map files and keldoran arguments. RandomMapText decides first
 * whether the network is clean and draws its pool of callsigns; then it writes the header and the
 * lines, for which StationLine calls Field and LinkList. The clean flag goes down with the pool
 * and shuts off the branches that make faults. The throws all come in sequence from the one
 * MapDice, so a throw added, dropped or moved gives other maps for the same seeds.
 */
#include "random_map.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 11> kCallsigns = {
    "QQ1AB", "QQ2CD", "QX5ZKJ", "A", "9ZZ", "QQ1ABCDEX", "QQ1ABCDEY", "QR6VM", "", "Z", "QQ1A",
};
constexpr std::string_view kLinkTypeMarks = "!#$%&@";

template <std::size_t N>
std::string_view Pick(MapDice& dice, const std::array<std::string_view, N>& choices) {
  return choices[dice.Below(N)];
}

std::string LowerSome(MapDice& dice, std::string_view text) {
  std::string lowered(text);
  if (!dice.Percent(20)) return lowered;
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z' && dice.Percent(70)) c = static_cast<char>(c - 'A' + 'a');
  return lowered;
}

std::string Printable(MapDice& dice, std::size_t length) {
  constexpr std::string_view kChars = "abcXYZ019 ,()#-.;\t\x81\x94\xe1";
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += kChars[dice.Below(static_cast<unsigned>(kChars.size()))];
  return text;
}

// The networks of a map: a few callsigns, so that most links meet partners.
struct Network {
  std::vector<std::string> Callsigns;
  bool Clean = false;  // sound fields only, so that the links get checked
};

// The pool must not be empty, since Below(0) gives 0 as an index; RandomMapText puts in at least
// two, which may be equal.
std::string Partner(MapDice& dice, const Network& network) {
  return network.Callsigns[dice.Below(static_cast<unsigned>(network.Callsigns.size()))];
}

std::string LinkList(MapDice& dice, const Network& network, const std::string& own) {
  std::string list;
  const unsigned entries = dice.Below(5);
  for (unsigned entry = 0; entry < entries; ++entry) {
    if (entry > 0) list += dice.Percent(70) ? ", " : dice.Percent(50) ? "," : " , ";
    // In a clean network the kinds 8 to 15 pass the three guarded branches and end at the self
    // link, which so takes 10 in 100 there and 2 in 100 elsewhere.
    const unsigned kind = dice.Below(100);
    if (kind < 8) {
      list += std::string(1 + dice.Below(2), ' ');  // blanks: the empty callsign between two ','
    } else if (kind < 11 && !network.Clean) {
      list += "";  // an empty element ends the list
    } else if (kind < 14 && !network.Clean) {
      list += Partner(dice, network) + " " + kLinkTypeMarks[dice.Below(6)];  // a blank before the mark
    } else if (kind < 16 && !network.Clean) {
      list += dice.Percent(50) ? "Q-1" : "QQ1ABCDEFGHIJ";  // a faulty callsign, or one keldoran refuses
    } else if (kind < 18) {
      list += own;  // a self link
    } else {
      list += LowerSome(dice, Partner(dice, network));
      if (dice.Percent(35)) list += kLinkTypeMarks[dice.Below(6)];
    }
  }
  if (dice.Percent(5)) list += ",";
  if (!network.Clean && dice.Percent(3)) list += dice.Percent(50) ? "; qq9x/1-" : " (QQ2CD";
  return list;
}

std::string Field(MapDice& dice, bool clean, std::initializer_list<std::string_view> sound,
                  std::initializer_list<std::string_view> faulty) {
  // Clean takes no throw for the 80 in 100. Both lists must hold an entry, as Below(0) would index
  // an empty one.
  if (clean || dice.Percent(80)) return std::string(sound.begin()[dice.Below(static_cast<unsigned>(sound.size()))]);
  return std::string(faulty.begin()[dice.Below(static_cast<unsigned>(faulty.size()))]);
}

std::string StationLine(MapDice& dice, const Network& network, const std::string& previous) {
  const bool clean = network.Clean;
  // A repeat makes a double entry. The previous text is all that stood before the first comma of
  // an earlier line, with its blanks, '#' and changed case, and it also serves as the own callsign
  // for self links.
  std::string callsign = dice.Percent(8) && !previous.empty() ? previous : Partner(dice, network);
  std::string line;
  if (dice.Percent(5)) line += "  ";
  if (dice.Percent(5)) line += "#";
  if (callsign.empty()) line += "#  ";  // blanks alone are trimmed away: behind a '#' they stay
  line += LowerSome(dice, callsign);
  if (!clean && dice.Percent(3)) line += dice.Percent(50) ? "-1" : " X";
  line += ',';
  // Blank and empty differ by field: both are sound here, both faulty in the next field, and in
  // the two after that only the blank is sound.
  line += Field(dice, clean, {"JO31AB", "", " ", "jo31", "JO31A", "J O"}, {"JO31ABC", "JO31ABCD"}) + ',';
  line +=
      Field(dice, clean, {"1", "2", "3", "2.99", " 3 ", "+1", "1E0", "3."}, {"0.9", "4", "x", "", " ", ".", "3.01"});
  line += ',';
  line += Field(dice, clean, {" ", "438.125", "144.8", "-2", "1E3", "1E$3", "+.5", "2147483.647"},
                {"abc", "2147483.648", "1.5e", "1 5", ""});
  line += ',';
  // Neighbours on both sides of a bound: 65535 is sound and 65536 faulty, as 2147483.647 and
  // 2147483.648 are above.
  line += Field(dice, clean, {" ", "25", "25.9", "-0.5", "65535", "1e$2", "0"}, {"-1", "65536", "x", "1E64", ""});
  line += ',';
  if (!clean && dice.Percent(3)) return line + (dice.Percent(50) ? "" : "QQ2CD),x");  // no '('
  line += dice.Percent(10) ? " (" : "(";
  line += LinkList(dice, network, callsign);
  if (!clean && dice.Percent(3)) return line;  // no ')'
  line += ')';
  if (dice.Percent(5)) line += " x";
  if (!clean && dice.Percent(3)) return line;  // no ',' before the comment
  line += ',';
  const unsigned comment = dice.Below(100);
  if (comment < 60) {
    line += dice.Percent(50) ? "Relay north" : "";
  } else if (comment < 90) {
    line += Printable(dice, dice.Below(40));
  } else if (!clean || dice.Percent(50)) {
    line += std::string(69 + dice.Below(clean ? 2 : 5), 'c');  // at and past the limit of 70
  }
  // Near the limit of 255: blanks behind the comment are trimmed away.
  if (dice.Percent(6)) {
    // 250 to 255 when clean, else up to 259. A longer line is left alone, as the unsigned
    // difference would wrap.
    const std::size_t length = 250 + dice.Below(clean ? 6 : 10);
    if (line.size() < length) line += std::string(length - line.size(), ' ');
  }
  return line;
}

std::string LineEnd(MapDice& dice, bool clean) {
  const unsigned kind = dice.Below(100);
  if (kind < 88 || clean) return "\r\n";
  if (kind < 94) return "\r";
  // The second LF ends nothing and becomes the first character of the next line.
  if (kind < 97) return "\r\n\n";
  return "\n";  // no line end: an ordinary character
}

}  // namespace

unsigned MapDice::Below(unsigned count) {
  if (count <= 1) return 0;
  if (!fromBytes_) return static_cast<unsigned>(random_() % count);
  // With the bytes used up each throw is 0: Percent then holds for any percent above 0, and the
  // first choice is taken.
  if (bytes_.empty()) return 0;
  unsigned value = bytes_.front();
  bytes_ = bytes_.subspan(1);
  // One byte reaches only 255, too little for positions in a long text. Bytes 1 and 44 give 1 *
  // 256 + 44 = 300.
  if (count > 256 && !bytes_.empty()) {
    value = value << 8 | bytes_.front();
    bytes_ = bytes_.subspan(1);
  }
  return value % count;
}

std::string RandomMapText(MapDice& dice) {
  Network network;
  network.Clean = dice.Percent(55);
  const unsigned stations = 2 + dice.Below(6);
  for (unsigned i = 0; i < stations; ++i) network.Callsigns.emplace_back(Pick(dice, kCallsigns));

  std::string text;
  if (dice.Percent(25)) {
    const unsigned headerLines = 1 + dice.Below(4);
    for (unsigned i = 0; i < headerLines; ++i)
      text += std::string(dice.Percent(50) ? "Velmark network map - region north" : "---------") + "\r\n";
  }
  // The inner throw comes first: 0 to 11 lines in 80 of 100 maps, else 0 to 39.
  const unsigned lines = dice.Below(dice.Percent(80) ? 12 : 40);
  std::string previous;
  for (unsigned i = 0; i < lines; ++i) {
    const unsigned kind = dice.Below(100);
    std::string line;
    if (kind < 4 && !network.Clean) {
      line = "";
    } else if (kind < 7 && !network.Clean) {
      line = Printable(dice, dice.Below(30));
    } else if (kind < 9 && !network.Clean) {
      line = std::string(256 + dice.Below(20), 'x');  // too long for keldoran
    } else {
      line = StationLine(dice, network, previous);
      if (dice.Percent(60)) previous = line.substr(0, line.find(','));
    }
    if (!network.Clean && dice.Percent(2)) line.insert(dice.Below(static_cast<unsigned>(line.size() + 1)), 1, '\n');
    text += line;
    if (i + 1 < lines || dice.Percent(60)) text += LineEnd(dice, network.Clean);
  }
  if (dice.Percent(4)) text.insert(dice.Below(static_cast<unsigned>(text.size() + 1)), 1, '\x1a');
  return text;
}

std::vector<std::string> RandomSortArguments(MapDice& dice, const std::string& text, const std::string& source,
                                             const std::string& target) {
  constexpr std::array<std::string_view, 9> kStartLines = {"0", "1", "2", "3", "4", "-1", "$3", "+2", "40000"};
  // A word that some line holds (part of the text), or one that none holds.
  const auto searchWord = [&]() -> std::string {
    const unsigned kind = dice.Below(10);
    if (kind == 0) return "\"\"";
    if (kind == 1) return "\"";
    if (kind == 2 || text.empty()) return "\"nowhere\"";
    const std::size_t at = dice.Below(static_cast<unsigned>(text.size()));
    std::string word = text.substr(at, 1 + dice.Below(4));
    // The cast keeps bytes from 128 on, which a signed char would count as below a blank. Dropping
    // an inner blank joins its neighbours: "B, J" becomes "B,J", which the text may not hold.
    word.erase(std::remove_if(word.begin(), word.end(),
                              [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '"' || c == 26; }),
               word.end());
    return "\"" + word + "\"";
  };
  const auto startField = [&]() {
    return dice.Percent(60) ? std::string(kStartLines[dice.Below(kStartLines.size())]) : searchWord();
  };
  // Throws 3 and 4 both take the default, so two in five runs get all three arguments.
  switch (dice.Below(5)) {
    case 0: return {source};
    case 1: return {source, target};
    case 2: return {source, startField()};
    default: return {source, target, startField()};
  }
}
