/*
 * Hands each embedded array of text pieces, with its count of pieces, to WholeText and returns the
 * result as one string by value, built again at each call.
 */
#include "page_behaviour.hpp"

#include "embedded_text.hpp"

extern const std::string_view kSvgStyleText[];
extern const std::size_t kSvgStyleTextCount;
extern const std::string_view kPageStyleText[];
extern const std::size_t kPageStyleTextCount;
extern const std::string_view kPageScriptText[];
extern const std::size_t kPageScriptTextCount;

std::string SvgStyle() { return WholeText(kSvgStyleText, kSvgStyleTextCount); }

std::string PageStyle() { return WholeText(kPageStyleText, kPageStyleTextCount); }

std::string PageScript() { return WholeText(kPageScriptText, kPageScriptTextCount); }
