#pragma once
// The parsed form of a JSON text that JsonArchive reads from: one flat array of nodes and one of
// members, strings in a single buffer. Level files hold thousands of small objects; a tree of maps
// and separately allocated strings costs more to build than the text costs to scan.
// Internal to engine/json; game code reads JSON through JsonArchive.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class JsonDocument {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Integer, Unsigned, Float, String, Array, Object };

  struct Node {
    Kind kind = Kind::Null;
    bool boolean = false;
    std::uint32_t offset = 0;  // String: text in the buffer; Array/Object: first member
    std::uint32_t size = 0;    // String: bytes; Array/Object: member count
    union {                    // the one that `kind` names
      std::int64_t integer = 0;
      std::uint64_t unsignedValue;
      double number;
    };
  };

  // Parses the whole text. nullopt when it is not JSON; `error` then says what and `errorByte` where.
  static std::optional<JsonDocument> Parse(std::string_view text, std::string& error, size_t& errorByte);

  using NodeId = std::uint32_t;
  static constexpr NodeId kRoot = 0;

  const Node& At(NodeId id) const { return nodes_[id]; }
  std::string_view Text(const Node& n) const { return std::string_view(buffer_).substr(n.offset, n.size); }
  // Element `index` of an array node.
  NodeId Element(const Node& array, size_t index) const { return members_[array.offset + index].node; }
  // The member of an object node called `key`, searched from `hint` onwards first (readers ask for
  // keys in the order they were written, so this is usually found at once). `hint` is moved past it.
  std::optional<NodeId> Member(const Node& object, std::string_view key, std::uint32_t& hint) const;
  // Key of member `index` of an object node, in text order; members of all objects are numbered
  // together, member `index` of `object` being number object.offset + index.
  std::string_view Key(const Node& object, std::uint32_t index) const {
    const Entry& e = members_[object.offset + index];
    return std::string_view(buffer_).substr(e.keyOffset, e.keySize);
  }
  size_t MemberCount() const { return members_.size(); }

 private:
  friend class JsonDocumentBuilder;
  struct Entry {
    std::uint32_t keyOffset = 0;
    std::uint32_t keySize = 0;
    NodeId node = 0;
  };
  std::vector<Node> nodes_;
  std::vector<Entry> members_;  // the members of each array or object, contiguous
  std::string buffer_;          // every string and key, back to back
};

}  // namespace engine
