#pragma once
// The registry's typed tree and its text form. Private to the registry.
//
// The text form is REGEDIT4's layout in UTF-8: a "REGEDIT4" line, then one section per key,
// "[HKEY_CURRENT_USER\Software\…]", holding its values: "name"="text" (\\ and \" escaped) or @= for
// the unnamed value, dword:0000000a, hex:01,02 for binary data and hex(N): for the UTF-16LE bytes
// of any other type (2 and 7 for REG_EXPAND_SZ and REG_MULTI_SZ). Lines starting with ";" are
// comments; a line of hex bytes ending in "\" continues on the next.

#include "platform/win32/registry/WinRegistry.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumdex::registry {

// Names are compared ignoring case (lumdex::compareNoCase).
bool sameName(std::u16string_view a, std::u16string_view b);

struct NameLess {
  bool operator()(const std::u16string& a, const std::u16string& b) const;
};

struct Value {
  std::u16string name; // empty for the unnamed value
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

class Key {
public:
  explicit Key(std::u16string name = std::u16string()) : m_name(std::move(name)) {}

  // The name as first written.
  const std::u16string& name() const { return m_name; }

  // Values in the order first written; subkeys sorted ignoring case.
  const std::vector<Value>& values() const { return m_values; }
  const std::map<std::u16string, std::unique_ptr<Key>, NameLess>& subkeys() const {
    return m_subkeys;
  }

  const Value* findValue(std::u16string_view name) const;
  // Replaces the data and type of a value of that name, keeping its place and spelling, or adds
  // it at the end.
  void setValue(const std::u16string& name, DWORD type, std::vector<BYTE> data);
  bool removeValue(std::u16string_view name);

  Key* findSubkey(const std::u16string& name) const;
  // The subkey of that name, added when missing; `added` tells which.
  Key& subkey(const std::u16string& name, bool* added = nullptr);
  bool removeSubkey(const std::u16string& name);

  // The key at `path` below this one (this one for an empty path); null when missing.
  Key* find(const std::vector<std::u16string>& path);

  void clear();

private:
  std::u16string m_name;
  std::vector<Value> m_values;
  std::map<std::u16string, std::unique_ptr<Key>, NameLess> m_subkeys;
};

// The parts of a backslash-separated path; empty parts (doubled or trailing backslashes) are
// dropped.
std::vector<std::u16string> splitPath(std::u16string_view path);

// True when a key or value name can be kept in the text form: no control characters and no lone
// surrogates.
bool isStorableName(std::u16string_view name);

// Reads the text form into `root`, whose sections must all lie below `rootName` (for example
// "HKEY_CURRENT_USER"). Every key and value line that parses is kept; the others are skipped,
// and so are the values below a section line that does not parse. The numbers (from 1) of the
// skipped lines, empty when the whole text was read. An empty text is an empty tree.
std::vector<std::size_t> parseRegistryText(std::string_view text, std::u16string_view rootName,
                                           Key& root);

// The text form of the tree: every key below the root as a section (the root only when it holds
// values), subkeys in their sorted order.
std::string registryText(const Key& root, std::u16string_view rootName);

} // namespace lumdex::registry
