// lsp_benchmark: drives velmark-lsp over a pipe as an editor does and times
// its answers.
//
//   lsp_benchmark SERVER MAPFILE [EDITS [comment|callsign|linebreak]]
//   lsp_benchmark SERVER MAPFILE requests [SYMBOLS]
//   lsp_benchmark SERVER --empty-strings MEGABYTES
//
// The first form prints one line on standard output:
//   lines=N bytes=N open_s=0.123 edits_in=comment edit_median_s=0.012 edit_max_s=0.034 edits=N diagnostics=N
//   peak_mb=12.3 memory_ratio=2.1
// open_s runs from sending didOpen to the end of its diagnostics; each edit
// inserts a character into a line's comment (or behind its callsign's first
// character, which changes the station, or a line break at its end, which
// makes a line) and the next one takes it out again, so the file stays as
// it was; peak_mb is the server's VmHWM just before it is shut down,
// memory_ratio that over the file's size.
//
// `requests` opens the file and times, each at 10 lines spread over it
// (median and slowest): hover on a line's callsign and on an entry of its
// link list, definition, references and prepareRename on the entry, and
// completion right behind the list's "(" and behind two characters of its
// first entry (with the most items and bytes of an answer); then one
// documentSymbol (its time and answer size), unless the file has more than
// SYMBOLS lines. It prints one line of key=value pairs, with the server's
// VmHWM after opening, after the hovers and at the end.
//
// `--empty-strings` sends one notification whose params hold a list of
// empty strings, MEGABYTES long, and prints the server's VmHWM after it.
//
// Ends with status 1 when the server fails or, for edits, the diagnostics
// after them differ in number from those after opening.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "lsp_benchmark: %s\n", why.c_str());
  std::exit(1);
}

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The map file's bytes as the editor holds them: each byte the character of its code.
std::string Utf8OfLatin1(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80) {
      text.push_back(byte);
    } else {
      text.push_back(static_cast<char>(0xC0 | code >> 6));
      text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return text;
}

class Server {
 public:
  explicit Server(const char* program) {
    int toServer[2];
    int fromServer[2];
    if (pipe(toServer) != 0 || pipe(fromServer) != 0) Fail("no pipe");
    pid_ = fork();
    if (pid_ < 0) Fail("no fork");
    if (pid_ == 0) {
      dup2(toServer[0], 0);
      dup2(fromServer[1], 1);
      close(toServer[1]);
      close(fromServer[0]);
      // A file of 10,000,000 lines is a message of some 700 MB.
      execl(program, program, "--max-message-bytes=4294967296", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toServer[0]);
    close(fromServer[1]);
    in_ = toServer[1];
    out_ = fromServer[0];
  }

  void Send(const json& message) { SendBody(message.dump()); }

  void SendBody(const std::string& body) {
    const std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    for (std::size_t sent = 0; sent < frame.size();) {
      const ssize_t wrote = write(in_, frame.data() + sent, frame.size() - sent);
      if (wrote <= 0) Fail("the server took no more input");
      sent += static_cast<std::size_t>(wrote);
    }
  }

  // The next message's body, unparsed.
  std::string Receive() {
    std::size_t headerEnd;
    while ((headerEnd = buffer_.find("\r\n\r\n")) == std::string::npos) Fill();
    const std::size_t at = buffer_.find("Content-Length: ");
    if (at == std::string::npos || at > headerEnd) Fail("a message without its length");
    const std::size_t length = std::stoul(buffer_.substr(at + 16, headerEnd - at - 16));
    while (buffer_.size() < headerEnd + 4 + length) Fill();
    std::string body = buffer_.substr(headerEnd + 4, length);
    buffer_.erase(0, headerEnd + 4 + length);
    return body;
  }

  // The diagnostics published for `version`, the others passed over.
  json DiagnosticsOf(std::int64_t version) {
    for (;;) {
      const std::string body = Receive();
      if (body.find("\"textDocument/publishDiagnostics\"") == std::string::npos) continue;
      json message = json::parse(body);
      if (message["params"].value("version", std::int64_t{-1}) == version)
        return std::move(message["params"]["diagnostics"]);
    }
  }

  double PeakMegabytes() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    Fail("no peak memory of the server");
  }

  int End() {
    close(in_);
    int status = 0;
    waitpid(pid_, &status, 0);
    close(out_);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  void Fill() {
    char chunk[1 << 16];
    const ssize_t got = read(out_, chunk, sizeof chunk);
    if (got <= 0) Fail("the server ended");
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
};

json Request(int id, const char* method, json params) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

json Notification(const char* method, json params) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

json Position(std::size_t line, std::size_t character) { return {{"line", line}, {"character", character}}; }

std::string ReadFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) Fail(std::string("cannot read ") + path);
  return {(std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()};
}

// Where each CR LF line starts and how long it is, its line end excluded.
struct FileLines {
  std::vector<std::size_t> Starts, Lengths;
};

FileLines LinesOf(const std::string& bytes) {
  FileLines lines;
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    lines.Starts.push_back(start);
    lines.Lengths.push_back(end - start);
    start = end + 2;
  }
  if (lines.Starts.empty()) Fail("an empty map file");
  return lines;
}

const std::string kUri = "file:///benchmark.txt";

void Initialize(Server& server) {
  server.Send(
      Request(1, "initialize", {{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", json::object()}}));
  server.Receive();
  server.Send(Notification("initialized", json::object()));
}

// Opens the map file and returns the seconds to its diagnostics and their number.
std::pair<double, std::size_t> Open(Server& server, const std::string& bytes) {
  const double opened = Now();
  server.Send(Notification(
      "textDocument/didOpen",
      {{"textDocument", {{"uri", kUri}, {"languageId", "velmark"}, {"version", 1}, {"text", Utf8OfLatin1(bytes)}}}}));
  const std::size_t diagnostics = server.DiagnosticsOf(1).size();
  return {Now() - opened, diagnostics};
}

int ShutDown(Server& server) {
  server.Send(Request(2, "shutdown", nullptr));
  server.Receive();
  server.Send(Notification("exit", nullptr));
  return server.End();
}

struct Times {
  std::vector<double> Seconds;
  double Median() {
    std::sort(Seconds.begin(), Seconds.end());
    return Seconds.empty() ? 0 : Seconds[Seconds.size() / 2];
  }
  double Slowest() const { return Seconds.empty() ? 0 : *std::max_element(Seconds.begin(), Seconds.end()); }
};

int RunEdits(const char* program, const std::string& bytes, int edits, const std::string& place) {
  const FileLines lines = LinesOf(bytes);
  const std::vector<std::size_t>& lineLengths = lines.Lengths;
  Server server(program);
  Initialize(server);
  const auto [openSeconds, openDiagnostics] = Open(server, bytes);
  Times times;
  std::size_t lastDiagnostics = openDiagnostics;
  for (int edit = 0; edit < edits; ++edit) {
    // Pairs of edits spread over the file, at the end of a line or behind its
    // callsign's first character: one adds a character (or a line break,
    // which makes a line), the next takes it out again.
    const std::size_t line = (static_cast<std::size_t>(edit / 2) * 7919 + lineLengths.size() / 3) % lineLengths.size();
    const std::size_t end = place == "callsign" ? 1 : lineLengths[line];
    const bool insert = edit % 2 == 0;
    const bool lineBreak = place == "linebreak";
    const json removal = {{"start", Position(line, end)},
                          lineBreak ? json{"end", Position(line + 1, 0)} : json{"end", Position(line, end + 1)}};
    const json change = {
        {"range", insert ? json{{"start", Position(line, end)}, {"end", Position(line, end)}} : removal},
        {"text", insert ? (lineBreak ? "\r\n" : "x") : ""}};
    const std::int64_t version = edit + 2;
    const double sent = Now();
    server.Send(Notification("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", version}}},
                                                        {"contentChanges", json::array({change})}}));
    lastDiagnostics = server.DiagnosticsOf(version).size();
    times.Seconds.push_back(Now() - sent);
  }
  const double peak = server.PeakMegabytes();
  const int exitCode = ShutDown(server);
  std::printf(
      "lines=%zu bytes=%zu open_s=%.3f edits_in=%s edit_median_s=%.4f edit_max_s=%.4f edits=%d diagnostics=%zu "
      "peak_mb=%.1f memory_ratio=%.2f\n",
      lineLengths.size(), bytes.size(), openSeconds, place.c_str(), times.Median(), times.Slowest(), edits,
      openDiagnostics, peak, peak * 1024 * 1024 / static_cast<double>(bytes.size()));
  if (exitCode != 0) Fail("the server ended with " + std::to_string(exitCode));
  if (edits % 2 == 0 && lastDiagnostics != openDiagnostics) Fail("the edits left other diagnostics than opening gave");
  return 0;
}

// The answer to a request, parsed, and its size; fails on an error.
struct Answer {
  json Result;
  std::size_t Bytes = 0;
  double Seconds = 0;
};

Answer Ask(Server& server, int id, const char* method, json params) {
  const double sent = Now();
  server.Send(Request(id, method, std::move(params)));
  for (;;) {
    std::string body = server.Receive();
    json message = json::parse(body);
    if (!message.contains("id") || message["id"] != id) continue;
    if (message.contains("error")) Fail(std::string(method) + " failed: " + message["error"].dump());
    return {std::move(message["result"]), body.size(), Now() - sent};
  }
}

int RunRequests(const char* program, const std::string& bytes, std::size_t symbolsUpTo) {
  const FileLines lines = LinesOf(bytes);
  Server server(program);
  Initialize(server);
  const double openSeconds = Open(server, bytes).first;
  const double openPeak = server.PeakMegabytes();
  // Lines spread over the file whose link list holds an entry.
  struct Spot {
    std::size_t Line, Bracket;
  };
  std::vector<Spot> spots;
  for (std::size_t step = 0; spots.size() < 10 && step < 1000; ++step) {
    const std::size_t line = (step * 104729 + lines.Starts.size() / 7) % lines.Starts.size();
    const std::string_view text = std::string_view(bytes).substr(lines.Starts[line], lines.Lengths[line]);
    const std::size_t bracket = text.find('(');
    if (bracket != std::string_view::npos && bracket + 3 < text.size() && std::isalnum(text[bracket + 1]) &&
        std::isalnum(text[bracket + 2]))
      spots.push_back({line, bracket});
  }
  if (spots.empty()) Fail("no line with a link list");
  const auto at = [](std::size_t line, std::size_t character) {
    return json{{"textDocument", {{"uri", kUri}}}, {"position", Position(line, character)}};
  };
  int id = 10;
  const auto timeEach = [&](const char* method, auto paramsOf) {
    Times times;
    for (const Spot& spot : spots) times.Seconds.push_back(Ask(server, ++id, method, paramsOf(spot)).Seconds);
    std::printf(" %s_median_s=%.4f %s_max_s=%.4f", method + std::string_view(method).find('/') + 1, times.Median(),
                method + std::string_view(method).find('/') + 1, times.Slowest());
  };
  std::printf("lines=%zu bytes=%zu open_s=%.3f open_peak_mb=%.1f", lines.Starts.size(), bytes.size(), openSeconds,
              openPeak);
  Times stationHovers;
  for (const Spot& spot : spots)
    stationHovers.Seconds.push_back(Ask(server, ++id, "textDocument/hover", at(spot.Line, 1)).Seconds);
  std::printf(" hover_station_median_s=%.4f", stationHovers.Median());
  timeEach("textDocument/hover", [&](const Spot& spot) { return at(spot.Line, spot.Bracket + 2); });
  std::printf(" hover_peak_mb=%.1f", server.PeakMegabytes());
  timeEach("textDocument/definition", [&](const Spot& spot) { return at(spot.Line, spot.Bracket + 2); });
  timeEach("textDocument/references", [&](const Spot& spot) {
    json params = at(spot.Line, spot.Bracket + 2);
    params["context"] = {{"includeDeclaration", true}};
    return params;
  });
  timeEach("textDocument/prepareRename", [&](const Spot& spot) { return at(spot.Line, spot.Bracket + 2); });
  for (const std::size_t typed : {1, 3}) {
    Times times;
    std::size_t items = 0, answerBytes = 0;
    for (const Spot& spot : spots) {
      const Answer answer = Ask(server, ++id, "textDocument/completion", at(spot.Line, spot.Bracket + typed));
      const json& list = answer.Result.is_object() ? answer.Result["items"] : answer.Result;
      items = std::max(items, list.size());
      answerBytes = std::max(answerBytes, answer.Bytes);
      times.Seconds.push_back(answer.Seconds);
    }
    std::printf(" completion_%s_median_s=%.4f completion_%s_items=%zu completion_%s_mb=%.2f",
                typed == 1 ? "empty" : "prefix", times.Median(), typed == 1 ? "empty" : "prefix", items,
                typed == 1 ? "empty" : "prefix", static_cast<double>(answerBytes) / (1024 * 1024));
  }
  if (lines.Starts.size() <= symbolsUpTo) {
    const Answer symbols = Ask(server, ++id, "textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}});
    std::printf(" symbols_s=%.3f symbols=%zu symbols_mb=%.2f", symbols.Seconds, symbols.Result.size(),
                static_cast<double>(symbols.Bytes) / (1024 * 1024));
  }
  const double peak = server.PeakMegabytes();
  std::printf(" peak_mb=%.1f memory_ratio=%.2f\n", peak, peak * 1024 * 1024 / static_cast<double>(bytes.size()));
  const int exitCode = ShutDown(server);
  if (exitCode != 0) Fail("the server ended with " + std::to_string(exitCode));
  return 0;
}

int RunEmptyStrings(const char* program, std::size_t megabytes) {
  const std::string head = R"({"jsonrpc":"2.0","method":"velmark/noise","params":{"a":[)";
  std::string body = head;
  body.reserve(megabytes << 20);
  while (body.size() + 4 < (megabytes << 20)) body += "\"\",";
  body += "\"\"]}}";
  Server server(program);
  Initialize(server);
  const double sent = Now();
  server.SendBody(body);
  // A request behind it, of no known method: its answer tells that the message was dealt with.
  server.Send(Request(3, "velmark/ping", json::object()));
  while (json::parse(server.Receive()).value("id", json()) != 3) {
  }
  const double seconds = Now() - sent;
  const double peak = server.PeakMegabytes();
  std::printf("message_mb=%.1f seconds=%.2f peak_mb=%.1f memory_ratio=%.2f\n",
              static_cast<double>(body.size()) / (1024 * 1024), seconds, peak,
              peak * 1024 * 1024 / static_cast<double>(body.size()));
  const int exitCode = ShutDown(server);
  if (exitCode != 0) Fail("the server ended with " + std::to_string(exitCode));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage =
      "usage: lsp_benchmark SERVER MAPFILE [EDITS [comment|callsign|linebreak]] | SERVER MAPFILE requests [SYMBOLS] | "
      "SERVER --empty-strings MEGABYTES";
  if (argc < 3 || argc > 5) Fail(kUsage);
  signal(SIGPIPE, SIG_IGN);
  if (std::string_view(argv[2]) == "--empty-strings") {
    if (argc != 4) Fail(kUsage);
    return RunEmptyStrings(argv[1], std::strtoul(argv[3], nullptr, 10));
  }
  const std::string bytes = ReadFile(argv[2]);
  if (argc >= 4 && std::string_view(argv[3]) == "requests")
    return RunRequests(argv[1], bytes, argc == 5 ? std::strtoul(argv[4], nullptr, 10) : SIZE_MAX);
  const int edits = argc >= 4 ? std::atoi(argv[3]) : 20;
  const std::string place = argc == 5 ? argv[4] : "comment";
  if (place != "comment" && place != "callsign" && place != "linebreak")
    Fail("edits go into a comment or a callsign, or break a line");
  return RunEdits(argv[1], bytes, edits, place);
}
