/*
 * Parses JSON text in one pass into flat arrays that refer to one another by index. The nlohmann
 * parser calls the builder once per event, and a callback that returns false stops the parse.
 * Scalars go through Add, containers through Open and Close, and string bytes through Store. Nodes
 * are numbered in the order their values begin, so the top-level value is node 0, which is kRoot.
 * Offsets in place of pointers stay right when the finished document is moved out.
 */
#include "engine/json/json_document.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace engine {

// Receives nlohmann's parse events and lays the tree out flat. Members of a container arrive mixed
// with those of its children, so each open container collects its members on a stack and moves them
// to `members_` in one piece when it closes.
class JsonDocumentBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit JsonDocumentBuilder(JsonDocument& doc) : doc_(doc) {}

  bool null() override { return Add(JsonDocument::Node{}); }
  bool boolean(bool v) override {
    JsonDocument::Node n;
    n.kind = JsonDocument::Kind::Bool;
    n.boolean = v;
    return Add(n);
  }
  bool number_integer(number_integer_t v) override {
    JsonDocument::Node n;
    n.kind = JsonDocument::Kind::Integer;
    n.integer = v;
    return Add(n);
  }
  bool number_unsigned(number_unsigned_t v) override {
    JsonDocument::Node n;
    n.kind = JsonDocument::Kind::Unsigned;
    n.unsignedValue = v;
    return Add(n);
  }
  bool number_float(number_float_t v, const string_t&) override {
    JsonDocument::Node n;
    n.kind = JsonDocument::Kind::Float;
    n.number = v;
    return Add(n);
  }
  bool string(string_t& v) override {
    JsonDocument::Node n;
    n.kind = JsonDocument::Kind::String;
    if (!Store(v, n.offset, n.size)) return false;
    return Add(n);
  }
  bool binary(binary_t&) override { return false; }  // JSON text has no binary values
  bool start_object(std::size_t) override { return Open(JsonDocument::Kind::Object); }
  bool start_array(std::size_t) override { return Open(JsonDocument::Kind::Array); }
  bool key(string_t& k) override { return Store(k, key_.keyOffset, key_.keySize); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
    errorByte_ = position;
    error_ = e.what();
    return false;
  }

  std::string error_;
  size_t errorByte_ = 0;

 private:
  static constexpr size_t kLimit = std::numeric_limits<std::uint32_t>::max();

  // Offsets and sizes are 32 bits wide, so the new total is checked before the narrowing casts.
  bool Store(const std::string& s, std::uint32_t& offset, std::uint32_t& size) {
    if (doc_.buffer_.size() + s.size() >= kLimit) return TooLarge();
    offset = static_cast<std::uint32_t>(doc_.buffer_.size());
    size = static_cast<std::uint32_t>(s.size());
    doc_.buffer_ += s;
    return true;
  }

  bool Add(const JsonDocument::Node& n) {
    if (doc_.nodes_.size() >= kLimit) return TooLarge();
    JsonDocument::NodeId id = static_cast<JsonDocument::NodeId>(doc_.nodes_.size());
    doc_.nodes_.push_back(n);
    // The top-level value has no open container and so gets a node but no entry. Array elements
    // copy whatever key_ last held; Element looks only at the node.
    if (!open_.empty()) {
      JsonDocument::Entry e = key_;
      e.node = id;
      pending_.push_back(e);
    }
    return true;
  }

  bool Open(JsonDocument::Kind kind) {
    JsonDocument::Node n;
    n.kind = kind;
    // Add runs before the push: the container's own entry belongs to its parent and must lie below
    // firstPending.
    if (!Add(n)) return false;
    open_.push_back({static_cast<JsonDocument::NodeId>(doc_.nodes_.size() - 1), pending_.size()});
    return true;
  }

  // Inner containers close first, so their members come first. For {"a":[1,2],"b":3} the array
  // closes with start 1 and moves two entries to offset 0, leaving "a" pending; the object then
  // closes with start 0 and gets offset 2, size 2.
  bool Close() {
    auto [id, start] = open_.back();
    open_.pop_back();
    if (doc_.members_.size() + (pending_.size() - start) >= kLimit) return TooLarge();
    JsonDocument::Node& n = doc_.nodes_[id];
    n.offset = static_cast<std::uint32_t>(doc_.members_.size());
    n.size = static_cast<std::uint32_t>(pending_.size() - start);
    doc_.members_.insert(doc_.members_.end(), pending_.begin() + static_cast<std::ptrdiff_t>(start), pending_.end());
    pending_.resize(start);
    return true;
  }

  bool TooLarge() {
    error_ = "text too large";
    return false;
  }

  struct OpenContainer {
    JsonDocument::NodeId node;
    size_t firstPending;
  };
  JsonDocument& doc_;
  JsonDocument::Entry key_;  // the key of the next value inside an object
  std::vector<JsonDocument::Entry> pending_;
  std::vector<OpenContainer> open_;
};

std::optional<JsonDocument> JsonDocument::Parse(std::string_view text, std::string& error, size_t& errorByte) {
  JsonDocument doc;
  doc.nodes_.reserve(text.size() / 8 + 1);
  doc.buffer_.reserve(text.size() / 2);
  JsonDocumentBuilder builder(doc);
  if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder) || doc.nodes_.empty()) {
    // A callback can refuse without leaving a message, as binary does; the fallback text covers
    // that.
    error = builder.error_.empty() ? std::string("not JSON") : builder.error_;
    errorByte = builder.errorByte_;
    return std::nullopt;
  }
  return doc;
}

// Walks the members once around, starting at `hint`: with three members and hint 2 it tests 2, 0,
// 1. Of duplicate keys, the first one met from there wins. A miss costs a full round.
std::optional<JsonDocument::NodeId> JsonDocument::Member(const Node& object, std::string_view key,
                                                         std::uint32_t& hint) const {
  const std::uint32_t count = object.size;
  // A hit on the last member leaves the hint equal to the count, so it wraps here.
  if (hint >= count) hint = 0;
  for (std::uint32_t k = 0, i = hint; k < count; ++k, i = (i + 1 == count) ? 0 : i + 1) {
    const Entry& e = members_[object.offset + i];
    if (std::string_view(buffer_).substr(e.keyOffset, e.keySize) == key) {
      hint = i + 1;
      return e.node;
    }
  }
  return std::nullopt;
}

}  // namespace engine
