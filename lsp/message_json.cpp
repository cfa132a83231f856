#include "message_json.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;

// The events of nlohmann's SAX reader built into a value. An object or
// list being filled is never moved while it is: its parent takes nothing
// else until it is closed.
class MovingDomBuilder {
 public:
  explicit MovingDomBuilder(json& root) : root_(root) {}

  bool null() { return Put(json()); }
  bool boolean(bool value) { return Put(json(value)); }
  bool number_integer(json::number_integer_t value) { return Put(json(value)); }
  bool number_unsigned(json::number_unsigned_t value) { return Put(json(value)); }
  bool number_float(json::number_float_t value, const std::string&) { return Put(json(value)); }
  bool string(std::string& value) { return Put(json(std::move(value))); }
  bool binary(json::binary_t& value) { return Put(json::binary(std::move(value))); }
  bool start_object(std::size_t) { return Open(json::object()); }
  bool key(std::string& name) {
    member_ = &(*open_.back())[std::move(name)];
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(json::array()); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  json* Place(json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    *member_ = std::move(value);
    return member_;
  }
  bool Put(json value) {
    Place(std::move(value));
    return true;
  }
  bool Open(json value) {
    open_.push_back(Place(std::move(value)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  json& root_;
  std::vector<json*> open_;
  json* member_ = nullptr;
};

}  // namespace

nlohmann::json ParsedMessage(std::string_view body) {
  json value;
  MovingDomBuilder builder(value);
  if (!json::sax_parse(body, &builder)) return json(json::value_t::discarded);
  return value;
}
