#include "svg_behaviour.hpp"

#include "embedded_text.hpp"

extern const std::string_view kSvgStyleText[];
extern const std::size_t kSvgStyleText_COUNT;
extern const std::string_view kSvgScriptText[];
extern const std::size_t kSvgScriptText_COUNT;

std::string SvgStyle() { return WholeText(kSvgStyleText, kSvgStyleText_COUNT); }

std::string SvgScript() { return WholeText(kSvgScriptText, kSvgScriptText_COUNT); }
