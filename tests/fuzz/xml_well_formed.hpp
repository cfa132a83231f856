/*
 * Walks a document once from left to right with a single cursor and returns a short text for the
 * first rule that is broken. XmlProblem first has the bytes of the whole document checked, so the
 * scan after it can treat every byte from 0x80 up as part of a sound character. Names of open
 * elements wait on a stack that end tags pop, and each start tag is gathered into an XmlElement
 * and handed to the visitor once its attributes have passed. Names and values are views into the
 * document, so none of them may be kept longer than its text.
 */
#pragma once
// A small checker of well-formed XML for the fuzz targets: one root element,
// tags that nest and match, attributes quoted and each once a tag, character
// and entity references that XML knows, CDATA sections, comments and
// processing instructions closed, and valid UTF-8 throughout. Each start tag
// is handed to a visitor with its attributes. No DTDs: the pictures have none.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct XmlElement {
  std::string_view name;
  // In the order written, without their quotes, and with references such as &amp; left unresolved.
  std::vector<std::pair<std::string_view, std::string_view>> attributes;  // values as written

  // A missing attribute and one written as "" both compare equal to an empty view, so a caller
  // that must tell them apart has to look through the attributes itself.
  std::string_view Attribute(std::string_view key) const {
    for (const auto& [name, value] : attributes)
      if (name == key) return value;
    return {};
  }
};

namespace xml_well_formed {

inline bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes. A continuation
    // byte, or one from 0xF8 up, fits no pattern and gives 0, which is refused.
    std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    // Keeps the lead byte's own bits: for two bytes the mask is 0xFF >> 3 = 0x1F, so 0xC3 gives 3,
    // and 0xA9 behind it makes (3 << 6) | 0x29 = 0xE9.
    unsigned long code = length == 1 ? byte : byte & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next >> 6) != 2) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // The smallest code point that needs each length, indexed by that length. 0xC0 0x80 decodes to
    // 0, which is below 0x80, and so fails as an overlong form.
    const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    // Control characters other than tab, line feed and carriage return are not XML.
    if (code < 0x20 && code != 9 && code != 10 && code != 13) return false;
    i += length;
  }
  return true;
}

inline bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}
inline bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Character data or an attribute's value: '<' never, '&' only as a reference.
inline bool IsSoundText(std::string_view text, bool inAttribute) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') return false;
    if (inAttribute && text[i] == '"') return false;
    if (text[i] != '&') continue;
    // The reference is taken up to the next ';' however far off it is: "a & b; c" gives the name "
    // b", which the tests below refuse.
    const std::size_t end = text.find(';', i);
    if (end == std::string_view::npos) return false;
    const std::string_view name = text.substr(i + 1, end - i - 1);
    // XML knows these five without a declaration, and there is no DTD that could add others.
    if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos") {
    } else if (name.size() >= 2 && name[0] == '#') {
      // "#x41" leaves the digits "41" and "#65" leaves "65". A bare "#x" leaves none and is
      // refused, as is a capital 'X', which is no decimal digit.
      const bool hex = name[1] == 'x';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      if (digits.empty() || digits.size() > 6 ||
          digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string_view::npos)
        return false;
    } else {
      return false;
    }
    // Stops on the ';' because the loop's own step moves past it.
    i = end;
  }
  return true;
}

}  // namespace xml_well_formed

// Empty when `document` is well formed, else what is wrong with it.
inline std::string XmlProblem(std::string_view document,
                              const std::function<void(const XmlElement&)>& visit = nullptr) {
  using namespace xml_well_formed;
  if (!IsValidUtf8(document)) return "not valid UTF-8 or a control character";
  std::vector<std::string_view> open;
  // Stays true after the root has closed, when the stack is empty again, and so tells a second
  // root from the first.
  bool rootSeen = false;
  std::size_t at = 0;
  const auto skipSpace = [&] {
    while (at < document.size() && IsSpace(document[at])) ++at;
  };
  // Moves the cursor past the name it returns. Where no name starts, it returns an empty view and
  // leaves the cursor in place.
  const auto name = [&]() -> std::string_view {
    const std::size_t start = at;
    if (at >= document.size() || !IsNameStart(document[at])) return {};
    while (at < document.size() && IsNameChar(document[at])) ++at;
    return document.substr(start, at - start);
  };
  while (at < document.size()) {
    // Each turn takes the text up to the next '<' and then the one piece of markup that starts
    // there.
    const std::size_t tag = document.find('<', at);
    const std::string_view text = document.substr(at, (tag == std::string_view::npos ? document.size() : tag) - at);
    if (open.empty()) {
      // Only literal white space may stand here; even a reference to a space, such as &#32;, is
      // refused.
      if (text.find_first_not_of(" \t\r\n") != std::string_view::npos) return "text outside the root element";
    } else if (!IsSoundText(text, false)) {
      return "a stray '&' in text";
    }
    if (tag == std::string_view::npos) break;
    at = tag;
    // Comments and CDATA sections also start with "<!", so they must be tested before the branch
    // that refuses declarations.
    const std::string_view rest = document.substr(at);
    if (rest.starts_with("<!--")) {
      // The search starts behind the opening, so that the dashes of "<!-->" do not also serve as
      // its close.
      const std::size_t end = document.find("-->", at + 4);
      if (end == std::string_view::npos) return "an unclosed comment";
      if (document.substr(at + 4, end - at - 4).find("--") != std::string_view::npos) return "'--' in a comment";
      at = end + 3;
    } else if (rest.starts_with("<![CDATA[")) {
      if (open.empty()) return "CDATA outside the root element";
      // The content is skipped unread, since '<' and '&' are plain characters in there.
      const std::size_t end = document.find("]]>", at);
      if (end == std::string_view::npos) return "an unclosed CDATA section";
      at = end + 3;
    } else if (rest.starts_with("<?")) {
      // The space test lets other targets that begin alike, such as <?xml-stylesheet ...?>, stand
      // further down. The 'x' takes the place of a sixth character when the document ends too
      // early to have one.
      if (at > 0 && rest.starts_with("<?xml") && IsSpace(rest.size() > 5 ? rest[5] : 'x'))
        return "an XML declaration not at the start";
      const std::size_t end = document.find("?>", at);
      if (end == std::string_view::npos) return "an unclosed processing instruction";
      at = end + 2;
    } else if (rest.starts_with("<!")) {
      return "a declaration, which these documents never hold";
    } else if (rest.starts_with("</")) {
      at += 2;
      const std::string_view closing = name();
      skipSpace();
      if (at >= document.size() || document[at] != '>') return "a malformed end tag";
      ++at;
      // An end tag without a name gives an empty view, which equals no open element because empty
      // names are never pushed.
      if (open.empty() || open.back() != closing) return "an end tag that matches no open element";
      open.pop_back();
    } else {
      ++at;
      XmlElement element;
      element.name = name();
      if (element.name.empty()) return "a '<' that starts no tag";
      if (open.empty() && rootSeen) return "a second root element";
      rootSeen = true;
      while (true) {
        // Remembered to see whether white space was passed: in a="1"b="2" the cursor has not moved
        // when b is reached. The tag's end is tested first, as it needs no space before it.
        const std::size_t before = at;
        skipSpace();
        if (at >= document.size()) return "an unclosed start tag";
        if (document[at] == '>' || document.substr(at, 2) == "/>") break;
        if (at == before) return "attributes not apart";
        const std::string_view key = name();
        if (key.empty()) return "a malformed attribute";
        skipSpace();
        if (at >= document.size() || document[at] != '=') return "an attribute without a value";
        ++at;
        skipSpace();
        if (at >= document.size() || (document[at] != '"' && document[at] != '\'')) return "an unquoted value";
        const char quote = document[at];
        // Only the same kind of quote ends the value, so the other kind may stand inside it.
        const std::size_t end = document.find(quote, at + 1);
        if (end == std::string_view::npos) return "an unclosed value";
        const std::string_view value = document.substr(at + 1, end - at - 1);
        if (!IsSoundText(value, quote == '"')) return "a '<' or stray '&' in a value";
        for (const auto& [other, ignored] : element.attributes)
          if (other == key) return "an attribute twice in one tag";
        element.attributes.emplace_back(key, value);
        at = end + 1;
      }
      // Called before the content is read, so parents come before their children, and elements may
      // already have been visited when a later fault fails the document.
      if (visit) visit(element);
      // The loop above leaves the cursor on '>' or on "/>"; only the former opens an element that
      // needs an end tag.
      if (document[at] == '>') {
        open.push_back(element.name);
        ++at;
      } else {
        at += 2;
      }
    }
  }
  if (!open.empty()) return "elements left open";
  // Reached by an empty document too, and by one of nothing but white space, comments and
  // processing instructions.
  if (!rootSeen) return "no root element";
  return "";
}
