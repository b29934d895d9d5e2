#include "platform/win32/registry/WinRegistry.h"

#include "platform/win32/file/WinFile.h"
#include "platform/win32/registry/WinFontTable.h"
#include "platform/win32/text/WinCase.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

using Values = std::vector<RegStringValue>;
using ValuesPtr = std::shared_ptr<const Values>;

constexpr std::uint32_t kLocalMachineId = 0x80000002u;

// Paths of the virtual keys below HKEY_LOCAL_MACHINE.
const std::u16string kFontsPath = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const std::u16string kSubstitutesPath =
    u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes";

std::vector<std::u16string> splitPath(const std::u16string& path) {
  std::vector<std::u16string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(u'\\', start);
    if (end == std::u16string::npos)
      end = path.size();
    // Empty parts (doubled or trailing backslashes) name no key of their own.
    if (end > start)
      parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool sameName(const std::u16string& a, const std::u16string& b) {
  return lumdex::compareNoCase(a.data(), static_cast<std::ptrdiff_t>(a.size()), b.data(),
                               static_cast<std::ptrdiff_t>(b.size())) == 0;
}

// True when `prefix` names `path` or a key above it.
bool isPrefixOf(const std::vector<std::u16string>& prefix,
                const std::vector<std::u16string>& path) {
  if (prefix.size() > path.size())
    return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (!sameName(prefix[i], path[i]))
      return false;
  }
  return true;
}

struct OpenKey {
  std::vector<std::u16string> path; // below HKEY_LOCAL_MACHINE
  ValuesPtr values;
};

class Registry {
public:
  LSTATUS open(HKEY parent, const std::u16string& subKey, HKEY* result) {
    std::lock_guard lock(m_mutex);
    std::vector<std::u16string> path;
    if (idOf(parent) != kLocalMachineId) {
      const auto found = m_keys.find(idOf(parent));
      if (found == m_keys.end())
        return idOf(parent) >= 0x80000000u ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
      path = found->second.path;
    }
    for (std::u16string& part : splitPath(subKey))
      path.push_back(std::move(part));
    const auto fonts = splitPath(kFontsPath);
    const auto substitutes = splitPath(kSubstitutesPath);
    if (!isPrefixOf(path, fonts) && !isPrefixOf(path, substitutes))
      return ERROR_FILE_NOT_FOUND;
    OpenKey key;
    if (path.size() == fonts.size() && isPrefixOf(path, fonts))
      key.values = fontValues();
    else if (path.size() == substitutes.size() && isPrefixOf(path, substitutes))
      key.values = substituteValues();
    else
      key.values = std::make_shared<const Values>();
    key.path = std::move(path);
    m_nextId += 4;
    m_keys.emplace(m_nextId, std::move(key));
    *result = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(m_nextId));
    return ERROR_SUCCESS;
  }

  LSTATUS close(HKEY key) {
    std::lock_guard lock(m_mutex);
    if (idOf(key) == kLocalMachineId)
      return ERROR_SUCCESS;
    return m_keys.erase(idOf(key)) != 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
  }

  // The values of an open key (none for HKEY_LOCAL_MACHINE itself); null for a bad handle.
  ValuesPtr values(HKEY key) {
    std::lock_guard lock(m_mutex);
    if (idOf(key) == kLocalMachineId)
      return std::make_shared<const Values>();
    const auto found = m_keys.find(idOf(key));
    return found == m_keys.end() ? nullptr : found->second.values;
  }

  void setForTesting(const Values* fonts, const Values* substitutes) {
    std::lock_guard lock(m_mutex);
    m_fontsOverride = fonts ? std::make_shared<const Values>(*fonts) : nullptr;
    m_substitutesOverride = substitutes ? std::make_shared<const Values>(*substitutes) : nullptr;
  }

private:
  static std::uint32_t idOf(HKEY key) {
    const auto value = reinterpret_cast<std::uintptr_t>(key);
    return value > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(value);
  }

  // fontconfig is asked once, when a key first needs it.
  ValuesPtr fontValues() {
    if (m_fontsOverride)
      return m_fontsOverride;
    if (!m_fonts)
      m_fonts = std::make_shared<const Values>(lumdex::fontValuesFromFontconfig());
    return m_fonts;
  }
  ValuesPtr substituteValues() {
    if (m_substitutesOverride)
      return m_substitutesOverride;
    if (!m_substitutes)
      m_substitutes = std::make_shared<const Values>(lumdex::fontSubstitutesFromFontconfig());
    return m_substitutes;
  }

  std::mutex m_mutex;
  std::uint32_t m_nextId = 0x20000000u;
  std::map<std::uint32_t, OpenKey> m_keys;
  ValuesPtr m_fonts, m_substitutes;
  ValuesPtr m_fontsOverride, m_substitutesOverride;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

// Copies a string value's data by the buffer rules; ERROR_MORE_DATA when it does not fit.
LSTATUS copyData(const std::u16string& text, DWORD* type, BYTE* data, DWORD* dataBytes) {
  if (type)
    *type = REG_SZ;
  const auto needed = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
  if (!dataBytes)
    return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  const DWORD available = *dataBytes;
  *dataBytes = needed;
  if (!data)
    return ERROR_SUCCESS;
  if (available < needed)
    return ERROR_MORE_DATA;
  std::memcpy(data, text.c_str(), needed);
  return ERROR_SUCCESS;
}

} // namespace

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD /*options*/, REGSAM /*desired*/,
                      PHKEY result) {
  if (!result)
    return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return registry().open(key, subKey ? std::u16string(subKey) : std::u16string(), result);
}

LSTATUS RegCloseKey(HKEY key) {
  return registry().close(key);
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, DWORD* valueNameChars,
                      DWORD* /*reserved*/, DWORD* type, BYTE* data, DWORD* dataBytes) {
  const ValuesPtr values = registry().values(key);
  if (!values)
    return ERROR_INVALID_HANDLE;
  if (!valueName || !valueNameChars)
    return ERROR_INVALID_PARAMETER;
  if (index >= values->size())
    return ERROR_NO_MORE_ITEMS;
  const RegStringValue& value = (*values)[index];
  const LSTATUS dataStatus = copyData(value.data, type, data, dataBytes);
  if (dataStatus == ERROR_INVALID_PARAMETER)
    return dataStatus;
  if (*valueNameChars <= value.name.size()) {
    *valueNameChars = static_cast<DWORD>(value.name.size());
    return ERROR_MORE_DATA;
  }
  value.name.copy(valueName, value.name.size());
  valueName[value.name.size()] = 0;
  *valueNameChars = static_cast<DWORD>(value.name.size());
  return dataStatus;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD* /*reserved*/, DWORD* type, BYTE* data,
                         DWORD* dataBytes) {
  const ValuesPtr values = registry().values(key);
  if (!values)
    return ERROR_INVALID_HANDLE;
  const std::u16string name = valueName ? valueName : u"";
  for (const RegStringValue& value : *values) {
    if (sameName(value.name, name))
      return copyData(value.data, type, data, dataBytes);
  }
  return ERROR_FILE_NOT_FOUND;
}

void RegSetFontValuesForTesting(const std::vector<RegStringValue>* fonts,
                                const std::vector<RegStringValue>* substitutes) {
  registry().setForTesting(fonts, substitutes);
}
