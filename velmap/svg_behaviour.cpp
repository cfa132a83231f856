/*
 * Joins the embedded pieces of the style sheet and of the script into one string each, anew on
 * every call.
 */
#include "svg_behaviour.hpp"

#include "embedded_text.hpp"

extern const std::string_view kSvgStyleText[];
extern const std::size_t kSvgStyleTextCount;
extern const std::string_view kSvgScriptText[];
extern const std::size_t kSvgScriptTextCount;

std::string SvgStyle() { return WholeText(kSvgStyleText, kSvgStyleTextCount); }

std::string SvgScript() { return WholeText(kSvgScriptText, kSvgScriptTextCount); }
