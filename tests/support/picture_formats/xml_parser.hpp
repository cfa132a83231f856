#pragma once
// A check of XML 1.0 well-formedness for what the pictures hold, giving the
// tree of elements: UTF-8 text of allowed characters only, an optional XML
// declaration, one root element, elements properly nested with unique,
// quoted attributes, only the predefined and character references, comments
// and CDATA sections. Document types, processing instructions and names
// beyond ASCII are refused, since the pictures never hold them.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace PictureFormats {

struct XmlElement {
  std::string Name;
  std::vector<std::pair<std::string, std::string>> Attributes;  // values with references resolved
  std::vector<XmlElement> ChildElements;
  std::string Text;  // all character data directly inside, references resolved

  const std::string* Attribute(std::string_view attributeName) const;
  // The children of that name, in order.
  std::vector<const XmlElement*> Children(std::string_view childName) const;
};

// The root element; nothing when the text is not well-formed.
std::optional<XmlElement> ParseXml(std::string_view text);

}  // namespace PictureFormats
