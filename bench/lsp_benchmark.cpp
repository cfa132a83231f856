// lsp_benchmark: drives velmark-lsp over a pipe as an editor does and times
// its diagnostics: opening a map file, then one-character incremental edits
// spread over the file, each until the diagnostics of its version arrive.
//
//   lsp_benchmark SERVER MAPFILE [EDITS [comment|callsign|linebreak]]
//
// Prints one line on standard output:
//   lines=N bytes=N open_s=0.123 edits_in=comment edit_median_s=0.012 edit_max_s=0.034 edits=N diagnostics=N
//   peak_mb=12.3 memory_ratio=2.1
// open_s runs from sending didOpen to the end of its diagnostics; each edit
// inserts a character into a line's comment (or behind its callsign's first
// character, which changes the station, or a line break at its end, which
// makes a line) and the next one takes it out again, so the file stays as
// it was; peak_mb is the server's VmHWM just
// before it is shut down, memory_ratio that over the file's size. Ends with
// status 1 when the server fails or the diagnostics after the edits differ
// in number from those after opening.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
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
      execl(program, program, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toServer[0]);
    close(fromServer[1]);
    in_ = toServer[1];
    out_ = fromServer[0];
  }

  void Send(const json& message) {
    const std::string body = message.dump();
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) Fail("usage: lsp_benchmark SERVER MAPFILE [EDITS [comment|callsign|linebreak]]");
  const int edits = argc >= 4 ? std::atoi(argv[3]) : 20;
  const std::string place = argc == 5 ? argv[4] : "comment";
  if (place != "comment" && place != "callsign" && place != "linebreak")
    Fail("edits go into a comment or a callsign, or break a line");
  std::ifstream file(argv[2], std::ios::binary);
  if (!file) Fail(std::string("cannot read ") + argv[2]);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::size_t> lineLengths;
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    lineLengths.push_back(end - start);
    start = end + 2;
  }
  if (lineLengths.empty()) Fail("an empty map file");

  signal(SIGPIPE, SIG_IGN);
  Server server(argv[1]);
  const std::string uri = "file:///benchmark.txt";
  server.Send(
      Request(1, "initialize", {{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", json::object()}}));
  server.Receive();
  server.Send(Notification("initialized", json::object()));

  const double opened = Now();
  server.Send(Notification(
      "textDocument/didOpen",
      {{"textDocument", {{"uri", uri}, {"languageId", "velmark"}, {"version", 1}, {"text", Utf8OfLatin1(bytes)}}}}));
  const std::size_t openDiagnostics = server.DiagnosticsOf(1).size();
  const double openSeconds = Now() - opened;

  std::vector<double> times;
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
    server.Send(Notification("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", version}}},
                                                        {"contentChanges", json::array({change})}}));
    lastDiagnostics = server.DiagnosticsOf(version).size();
    times.push_back(Now() - sent);
  }
  const double peak = server.PeakMegabytes();
  server.Send(Request(2, "shutdown", nullptr));
  server.Receive();
  server.Send(Notification("exit", nullptr));
  const int exitCode = server.End();

  std::sort(times.begin(), times.end());
  const double median = times.empty() ? 0 : times[times.size() / 2];
  const double slowest = times.empty() ? 0 : times.back();
  std::printf(
      "lines=%zu bytes=%zu open_s=%.3f edits_in=%s edit_median_s=%.4f edit_max_s=%.4f edits=%d diagnostics=%zu "
      "peak_mb=%.1f memory_ratio=%.2f\n",
      lineLengths.size(), bytes.size(), openSeconds, place.c_str(), median, slowest, edits, openDiagnostics, peak,
      peak * 1024 * 1024 / static_cast<double>(bytes.size()));
  if (exitCode != 0) Fail("the server ended with " + std::to_string(exitCode));
  if (edits % 2 == 0 && lastDiagnostics != openDiagnostics) Fail("the edits left other diagnostics than opening gave");
  return 0;
}
