/*
 * Parses a small, strict part of XML into a tree by recursive descent over one text and one shared
 * position. A first pass checks the encoding and the allowed characters of the whole text; the
 * grammar methods then work byte by byte and each leaves the position just after what it took. A
 * failure is passed straight up and ends the parse, so the position is not restored after one. The
 * element methods at the end only look things up in the finished tree.
 */
#include "xml_parser.hpp"

#include <charconv>

#include "utf8_scan.hpp"

namespace PictureFormats {

namespace {

// Bounds the recursion of Element, and with it the use of the stack. The root is at depth 0, so 65
// nested elements parse and a 66th is refused.
constexpr int kMaxDepth = 64;

bool IsXmlCharacter(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }
bool IsNameCharacter(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

class XmlReader {
 public:
  explicit XmlReader(std::string_view text) : text_(text) {}

  std::optional<XmlElement> Document() {
    // This must come before the parsing: names, values and text are later cut and copied as single
    // bytes, which is right only if the bytes are known to be valid UTF-8. It also refuses NUL
    // bytes, so a '\0' from Peek can only mean the end of the text.
    for (std::size_t at = 0; at < text_.size();) {
      const std::optional<char32_t> c = NextCharacter(text_, at);
      if (!c || !IsXmlCharacter(*c)) return std::nullopt;
    }
    if (text_.starts_with("<?xml") && !Declaration()) return std::nullopt;
    if (!Miscellany()) return std::nullopt;
    std::optional<XmlElement> root = Element(0);
    // Miscellany stops without an error at anything that is neither blank nor comment, so the
    // position decides: in "<a/><b/>" it stays at "<b/>" and the text is refused.
    if (!root || !Miscellany() || at_ != text_.size()) return std::nullopt;
    return root;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;

  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool Take(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  bool SkipBlanks() {
    const std::size_t start = at_;
    while (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r') ++at_;
    return at_ != start;
  }

  std::optional<std::string> Name() {
    if (!IsNameStart(Peek())) return std::nullopt;
    const std::size_t start = at_;
    while (IsNameCharacter(Peek())) ++at_;
    return std::string(text_.substr(start, at_ - start));
  }

  // <?xml version="1.0" encoding="UTF-8"?>, the encoding optional; nothing else may start with "<?".
  bool Declaration() {
    Take("<?xml");
    std::vector<std::pair<std::string, std::string>> attributes;
    // An attribute must have a blank before it, so the loop also ends when none is found; the test
    // for "?>" below then refuses whatever stands there.
    while (SkipBlanks() && Peek() != '?') {
      if (!Attribute(attributes)) return false;
    }
    using Pair = std::pair<std::string, std::string>;
    if (!Take("?>") || attributes.empty() || attributes.size() > 2 || attributes[0] != Pair{"version", "1.0"})
      return false;
    return attributes.size() == 1 || attributes[1] == Pair{"encoding", "UTF-8"} ||
           attributes[1] == Pair{"encoding", "utf-8"};
  }

  // Blanks and comments between the declaration, the root and the end.
  bool Miscellany() {
    while (true) {
      SkipBlanks();
      if (!text_.substr(at_).starts_with("<!--")) return true;
      if (!Comment()) return false;
    }
  }

  bool Comment() {
    at_ += 4;
    // The first "--" has to be the one that closes the comment, which refuses "<!-- x -- y -->".
    const std::size_t end = text_.find("--", at_);
    if (end == std::string_view::npos || text_.substr(end, 3) != "-->") return false;
    at_ = end + 3;
    return true;
  }

  // &amp; &lt; &gt; &quot; &apos; &#N; &#xH;
  bool Reference(std::string& out) {
    ++at_;
    const std::size_t end = text_.find(';', at_);
    if (end == std::string_view::npos) return false;
    const std::string_view name = text_.substr(at_, end - at_);
    at_ = end + 1;
    if (name == "amp") return out += '&', true;
    if (name == "lt") return out += '<', true;
    if (name == "gt") return out += '>', true;
    if (name == "quot") return out += '"', true;
    if (name == "apos") return out += '\'', true;
    if (name.size() < 2 || name[0] != '#') return false;
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    // Eight digits at most keep the number within 32 bits even in hexadecimal, so the conversion
    // cannot overflow. For "&#x41;" the digits are "41", the code is 0x41 and 'A' is appended.
    if (digits.empty() || digits.size() > 8) return false;
    unsigned code = 0;
    const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    // The conversion stops at the first character that is no digit, so it must have reached the
    // end: "12z" is refused here. A reference may not bring in a character that the text itself
    // could not hold.
    if (error != std::errc() || stop != digits.data() + digits.size() || !IsXmlCharacter(code)) return false;
    AppendUtf8(out, code);
    return true;
  }

  bool Attribute(std::vector<std::pair<std::string, std::string>>& attributes) {
    const std::optional<std::string> name = Name();
    if (!name) return false;
    for (const auto& [seen, value] : attributes)
      if (seen == *name) return false;
    SkipBlanks();
    if (!Take("=")) return false;
    SkipBlanks();
    const char quote = Peek();
    if (quote != '"' && quote != '\'') return false;
    ++at_;
    std::string value;
    while (Peek() != quote) {
      // At the end of the text Peek gives '\0', which is not the quote, so this test is what ends
      // the loop for an open value.
      if (at_ >= text_.size() || Peek() == '<') return false;
      if (Peek() == '&') {
        if (!Reference(value)) return false;
      } else {
        value += text_[at_++];
      }
    }
    ++at_;
    attributes.emplace_back(*name, std::move(value));
    return true;
  }

  std::optional<XmlElement> Element(int depth) {
    if (depth > kMaxDepth || !Take("<")) return std::nullopt;
    XmlElement element;
    std::optional<std::string> name = Name();
    if (!name) return std::nullopt;
    element.Name = std::move(*name);
    while (true) {
      const bool blank = SkipBlanks();
      if (Take("/>")) return element;
      if (Take(">")) break;
      // The blank is required only before an attribute, not before ">" or "/>", so `<a
      // x="1"y="2"/>` fails at the y.
      if (!blank || !Attribute(element.Attributes)) return std::nullopt;
    }
    while (true) {
      if (at_ >= text_.size()) return std::nullopt;
      // The longer openings are tried before the plain '<', which would otherwise take an end tag,
      // a comment or a CDATA section for a child element.
      if (Take("</")) {
        // An end tag without a valid name gives an empty optional, which is unequal to every
        // string and so is refused too.
        if (Name() != element.Name) return std::nullopt;
        SkipBlanks();
        if (!Take(">")) return std::nullopt;
        return element;
      }
      if (text_.substr(at_).starts_with("<!--")) {
        if (!Comment()) return std::nullopt;
      } else if (Take("<![CDATA[")) {
        const std::size_t end = text_.find("]]>", at_);
        if (end == std::string_view::npos) return std::nullopt;
        element.Text += text_.substr(at_, end - at_);
        at_ = end + 3;
      } else if (Peek() == '<') {
        std::optional<XmlElement> child = Element(depth + 1);
        if (!child) return std::nullopt;
        element.ChildElements.push_back(std::move(*child));
      } else if (Peek() == '&') {
        if (!Reference(element.Text)) return std::nullopt;
      } else {
        if (text_.substr(at_).starts_with("]]>")) return std::nullopt;
        element.Text += text_[at_++];
      }
    }
  }
};

}  // namespace

// The pointer leads into this element's own list, so it holds only while the element lives and its
// attributes stay unchanged.
const std::string* XmlElement::Attribute(std::string_view attributeName) const {
  for (const auto& [name, value] : Attributes)
    if (name == attributeName) return &value;
  return nullptr;
}

std::vector<const XmlElement*> XmlElement::Children(std::string_view childName) const {
  std::vector<const XmlElement*> found;
  for (const XmlElement& child : ChildElements)
    if (child.Name == childName) found.push_back(&child);
  return found;
}

std::optional<XmlElement> ParseXml(std::string_view text) { return XmlReader(text).Document(); }

}  // namespace PictureFormats
