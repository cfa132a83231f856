#pragma once
// The programs run within the test's own process on a map file of given
// bytes, in a scratch folder, with what they show captured: velcheck,
// keldoran (on the in-memory console), velfix and the language server.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VelcheckRun {
  std::string Console;    // standard output
  std::string ErrorList;  // MAP.ERR
};
// velcheck map.txt
VelcheckRun RunVelcheckOn(std::string_view map);

struct KeldoranRun {
  std::vector<std::string> Screen;    // the console's rows, without trailing blanks
  std::optional<std::string> Source;  // map.txt afterwards
  std::optional<std::string> Target;  // out.txt afterwards, when there is one
};
// keldoran with these arguments, its source map.txt holding `map`; a target
// other than the source is out.txt. At the question whether to save an
// unchanged input anyway, Enter takes the default (no).
KeldoranRun RunKeldoranOn(const std::vector<std::string>& arguments, std::string_view map);

// velfix map.txt: its standard error and standard output.
std::string RunVelfixOn(std::string_view map);

struct Diagnostic {
  long Line = 0;  // counted from 0
  std::string Code;
  std::string Message;
};
// The diagnostics that the language server publishes for a document of
// these bytes, decoded as code page 437 (each byte from 128 on sent as the
// character of its glyph).
std::vector<Diagnostic> ServerDiagnosticsOf(std::string_view map);
