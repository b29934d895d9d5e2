#pragma once
// XML of a package (manifest and section descriptors) on expat, safely: no document type may
// declare entities, external entities are never loaded, and expat's amplification limits are on.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace lumdex::dwf {

// An element's attributes, as expat hands them over (UTF-8).
class XmlAttributes {
public:
  explicit XmlAttributes(const char** pairs) : m_pairs(pairs) {}
  // The value of the attribute of that name (a prefix before ":" ignored), or null.
  const char* find(std::string_view name) const;
  // Name and value pairs, ending with a null name.
  const char** pairs() const { return m_pairs; }

private:
  const char** m_pairs;
};

class XmlHandler {
public:
  virtual ~XmlHandler() = default;
  // Names without their namespace prefix.
  virtual void start(std::string_view name, const XmlAttributes& attributes) = 0;
  virtual void end(std::string_view name) = 0;
};

// Parses the document; throws DWFException naming `what` when it is malformed or unsafe.
// Exceptions of the handler leave through here. Bytes that are only the document's head
// (`complete` false) may end anywhere.
void parseXml(const std::vector<std::uint8_t>& bytes, XmlHandler& handler, const char16_t* what,
              bool complete = true);

// The part of a qualified name after its prefix.
std::string_view localName(std::string_view name);

} // namespace lumdex::dwf
