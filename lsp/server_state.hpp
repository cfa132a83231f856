#pragma once
// The language server's whole state: the client's choices, the editor's
// settings, the open documents and the messages waiting to be sent.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "editor_settings.hpp"
#include "editor_text.hpp"
#include "map_model.hpp"
#include "map_text.hpp"
#include "message_framing.hpp"

struct OpenDocument {
  EditorText Text;
  std::int64_t Version = 0;
  MapModel Model;  // of the text's map part, kept up to every change
  // The map part's size: the bytes before the first character 26, which an
  // edit would otherwise have to look for through the whole text.
  std::size_t MapSize = 0;
  MapText Map() const { return {&Text.Bytes, MapSize, ModelLineCount(Model)}; }
};

struct LspServer {
  enum class Stage { Starting, Running, ShutDown } State = Stage::Starting;
  PositionEncoding Encoding = PositionEncoding::Utf16;
  bool AsksConfiguration = false;  // the client answers workspace/configuration
  EditorSettings Settings;
  std::map<std::string, OpenDocument> Documents;  // by URI
  std::set<std::string> Cancelled;                // the ids (as JSON) of requests cancelled before they were taken
  std::int64_t RequestsSent = 0;
  std::set<std::string> AwaitedAnswers;  // the ids (as JSON) of the server's requests not answered yet
  std::vector<std::string> Outgoing;     // message bodies not sent yet
  // The frames that came in since it was last asked, without waiting for
  // any: set by whoever feeds the server, so that a long request can see
  // what came while it was worked on.
  std::function<std::vector<Frame>()> Arrived;
  std::deque<Frame> Pending;  // frames taken in and not handled yet
  // While a request is worked on: whether its cancellation or a change of its
  // document has come in (see GiveUpIfInterrupted).
  std::function<bool()> Interrupted;
  bool Ended = false;
  int ExitCode = 0;
};
