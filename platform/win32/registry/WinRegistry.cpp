/*
 * Answers the Win32 registry calls from in-memory trees, two of them backed by files. The exported
 * functions check their arguments and pass on to one process-wide Registry, which maps handle
 * numbers to a root, a path and the rights asked for. A handle holds no pointer into a tree: each
 * call looks its path up again, so a key deleted meanwhile is noticed and answered with
 * ERROR_KEY_DELETED. Reads run a callback on the values found, while changes run one inside
 * FileHive::modify. One mutex covers handles, trees and font values.
 */
#include "platform/win32/registry/WinRegistry.h"

#include "platform/win32/file/WinFile.h"
#include "platform/win32/registry/RegistryHive.h"
#include "platform/win32/registry/WinFontTable.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

using lumdex::registry::FileHive;
using lumdex::registry::Key;
using lumdex::registry::splitPath;
using lumdex::registry::Value;
using Path = std::vector<std::u16string>;
using Values = std::vector<Value>;
using ValuesPtr = std::shared_ptr<const Values>;

// Integer forms of the predefined HKEY constants, to be kept equal to them. Pointers made with
// reinterpret_cast are no constant expressions and could not serve as case labels in resolve().
constexpr std::uint32_t kClassesRootId = 0x80000000u;
constexpr std::uint32_t kCurrentUserId = 0x80000001u;
constexpr std::uint32_t kLocalMachineId = 0x80000002u;

// Rights that change a key: set value, create subkey, create link, delete, write DAC and owner.
constexpr REGSAM kWriteRights = 0x000D0026u;

// Paths of the virtual keys below HKEY_LOCAL_MACHINE.
constexpr std::u16string_view kFontsPath =
    u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
constexpr std::u16string_view kSubstitutesPath =
    u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes";

enum class Root { ClassesRoot, CurrentUser, LocalMachine };

bool samePath(const Path& a, const Path& b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!lumdex::registry::sameName(a[i], b[i]))
      return false;
  }
  return true;
}

// The extra unit takes in the terminator that c_str() guarantees, so "ab" becomes 6 bytes.
std::vector<BYTE> stringBytes(const std::u16string& text) {
  std::vector<BYTE> bytes((text.size() + 1) * sizeof(char16_t));
  std::memcpy(bytes.data(), text.c_str(), bytes.size());
  return bytes;
}

ValuesPtr typedValues(const std::vector<RegStringValue>& strings) {
  auto values = std::make_shared<Values>();
  values->reserve(strings.size());
  for (const RegStringValue& value : strings)
    values->push_back({value.name, REG_SZ, stringBytes(value.data)});
  return values;
}

// String data ends with its terminator, a multi-string with its final empty string, as readers
// expect.
std::vector<BYTE> storedData(DWORD type, const BYTE* data, DWORD dataBytes) {
  std::vector<BYTE> bytes(data, data + dataBytes);
  // An odd byte count cannot be a run of 16-bit units, so such data is kept exactly as given.
  if ((type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) || bytes.size() % 2 != 0)
    return bytes;
  // True when the last `units` 16-bit units are all zero; data shorter than that does not count as
  // terminated.
  const auto endsWithNul = [&](std::size_t units) {
    if (bytes.size() < units * 2)
      return false;
    for (std::size_t i = bytes.size() - units * 2; i < bytes.size(); ++i) {
      if (bytes[i] != 0)
        return false;
    }
    return true;
  };
  // The UTF-16 text "ab" passed as 4 bytes is stored as 6; empty string data becomes a lone
  // terminator of 2 bytes.
  if (!endsWithNul(1))
    bytes.insert(bytes.end(), {0, 0});
  // A list needs a second zero unit after its last string: "a" with its terminator is 4 bytes and
  // grows to 6. A list of just 2 bytes is already the empty list and stays so.
  if (type == REG_MULTI_SZ && bytes.size() > 2 && !endsWithNul(2))
    bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

// Copies a value's data by the buffer rules; ERROR_MORE_DATA when it does not fit.
LSTATUS copyData(const Value& value, DWORD* type, BYTE* data, DWORD* dataBytes) {
  // The type is reported before any size test, so a caller whose buffer is too small still learns
  // it.
  if (type)
    *type = value.type;
  const auto needed = static_cast<DWORD>(value.data.size());
  // Without a size a data buffer cannot be filled within bounds; with neither, the call asks for
  // the type alone.
  if (!dataBytes)
    return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  const DWORD available = *dataBytes;
  *dataBytes = needed;
  if (!data)
    return ERROR_SUCCESS;
  // *dataBytes already holds the needed size here, so the caller can allocate that much and try
  // again.
  if (available < needed)
    return ERROR_MORE_DATA;
  // An empty vector may return a null data(), which must not reach memcpy.
  if (needed != 0)
    std::memcpy(data, value.data.data(), needed);
  return ERROR_SUCCESS;
}

// Copies a name into a buffer of *chars code units (terminator included); *chars receives its
// length. ERROR_MORE_DATA when it does not fit.
LSTATUS copyName(const std::u16string& name, LPWSTR buffer, DWORD* chars) {
  // The terminator needs a unit of its own: "abc" fits in 4 units but not in 3. The length
  // reported on failure leaves the terminator out, so a retry needs one unit more than reported.
  if (*chars <= name.size()) {
    *chars = static_cast<DWORD>(name.size());
    return ERROR_MORE_DATA;
  }
  name.copy(buffer, name.size());
  buffer[name.size()] = 0;
  *chars = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// What a handle stands for. The key is named by its path from the root, so the record outlives
// changes to the tree and even the key's deletion.
struct OpenKey {
  Root root;
  Path path;
  REGSAM access;
  ValuesPtr fixedValues; // the virtual keys' values as of the open; null for other keys
};

// Owns the trees and the table of open handles. Public methods take the mutex and private ones
// expect it held. The mutex is not recursive, so a callback given to readValues() or changeKey()
// must not call a registry function, or the thread would block on itself.
class Registry {
public:
  LSTATUS open(HKEY parent, const std::u16string& subKey, REGSAM desired, HKEY* result) {
    std::lock_guard lock(m_mutex);
    OpenKey key;
    LSTATUS status = resolve(parent, key);
    if (status != ERROR_SUCCESS)
      return status;
    // `key` is a copy of the parent's record, so extending its path leaves the parent handle as it
    // was. An empty subKey gives a second handle to the same key.
    for (std::u16string& part : splitPath(subKey))
      key.path.push_back(std::move(part));
    if (!tree(key.root).find(key.path))
      return ERROR_FILE_NOT_FOUND;
    // Existence is tested first, so a missing key answers ERROR_FILE_NOT_FOUND whatever the rights
    // asked. KEY_READ (0x20019) shares no bit with the write mask and passes on a read-only root;
    // KEY_WRITE (0x20006) shares 0x6 and is refused.
    if (key.root != Root::CurrentUser && (desired & kWriteRights) != 0)
      return ERROR_ACCESS_DENIED;
    *result = add(std::move(key), desired);
    return ERROR_SUCCESS;
  }

  LSTATUS create(HKEY parent, const std::u16string& subKey, REGSAM desired, HKEY* result,
                 DWORD* disposition) {
    std::lock_guard lock(m_mutex);
    OpenKey key;
    LSTATUS status = resolve(parent, key);
    if (status != ERROR_SUCCESS)
      return status;
    const Path parts = splitPath(subKey);
    // All names are checked before anything is created, so a bad last part leaves no half-made
    // path behind.
    for (const std::u16string& part : parts) {
      if (!lumdex::registry::isStorableName(part))
        return ERROR_INVALID_PARAMETER;
    }
    Key& root = tree(key.root);
    // Without this test, creating below a handle whose key was deleted would bring the deleted key
    // back as an intermediate one.
    Key* const parentKey = root.find(key.path);
    if (!parentKey)
      return ERROR_KEY_DELETED;
    key.path.insert(key.path.end(), parts.begin(), parts.end());
    // Opening a key that exists follows the rule of open() and needs no KEY_CREATE_SUB_KEY on the
    // parent handle.
    if (root.find(key.path)) {
      if (key.root != Root::CurrentUser && (desired & kWriteRights) != 0)
        return ERROR_ACCESS_DENIED;
      *result = add(std::move(key), desired);
      if (disposition)
        *disposition = REG_OPENED_EXISTING_KEY;
      return ERROR_SUCCESS;
    }
    // key.access still holds the parent handle's rights here; add() replaces them with `desired`
    // later.
    if (key.root != Root::CurrentUser || (key.access & KEY_CREATE_SUB_KEY) == 0)
      return ERROR_ACCESS_DENIED;
    // The walk starts at the root handed to the callback and covers the whole path, making each
    // missing key on the way. The handle is added only after modify() succeeds.
    status = m_user.modify(lumdex::registry::userRegistryFile(), [&](Key& fresh) {
      Key* at = &fresh;
      for (const std::u16string& part : key.path)
        at = &at->subkey(part);
      return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS)
      return status;
    *result = add(std::move(key), desired);
    if (disposition)
      *disposition = REG_CREATED_NEW_KEY;
    return ERROR_SUCCESS;
  }

  LSTATUS close(HKEY key) {
    std::lock_guard lock(m_mutex);
    // Predefined keys have no entry in the table, so closing one succeeds and changes nothing.
    if (predefined(idOf(key)))
      return ERROR_SUCCESS;
    return m_keys.erase(idOf(key)) != 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
  }

  // Calls `read` with the values of an open key.
  template <class Read>
  LSTATUS readValues(HKEY handle, Read read) {
    // The lock is held while `read` runs, because the values it is given belong to the tree and
    // may change once it is released.
    std::lock_guard lock(m_mutex);
    OpenKey key;
    const LSTATUS status = resolve(handle, key);
    if (status != ERROR_SUCCESS)
      return status;
    // A handle with a snapshot answers from it, so an enumeration keeps its order and length even
    // if the test values are swapped midway.
    if (key.fixedValues)
      return read(*key.fixedValues);
    const Key* found = tree(key.root).find(key.path);
    return found ? read(found->values()) : ERROR_KEY_DELETED;
  }

  LSTATUS subkeyName(HKEY handle, DWORD index, std::u16string& name) {
    std::lock_guard lock(m_mutex);
    OpenKey key;
    const LSTATUS status = resolve(handle, key);
    if (status != ERROR_SUCCESS)
      return status;
    const Key* found = tree(key.root).find(key.path);
    if (!found)
      return ERROR_KEY_DELETED;
    // Tested before std::next, which must not step past the end. The index counts the subkeys
    // present at this call, so deleting one during an enumeration moves later ones down.
    if (index >= found->subkeys().size())
      return ERROR_NO_MORE_ITEMS;
    name = std::next(found->subkeys().begin(), index)->second->name();
    return ERROR_SUCCESS;
  }

  // Applies `change` to the key of an open handle below HKEY_CURRENT_USER and writes the file.
  template <class Change>
  LSTATUS changeKey(HKEY handle, REGSAM needed, Change change) {
    std::lock_guard lock(m_mutex);
    OpenKey key;
    const LSTATUS status = resolve(handle, key);
    if (status != ERROR_SUCCESS)
      return status;
    // Every right in `needed` must have been asked for when the handle was opened; 0 demands none
    // and leaves just the root test.
    if (key.root != Root::CurrentUser || (key.access & needed) != needed)
      return ERROR_ACCESS_DENIED;
    // `change` also receives the root and the path, because a key is removed through its parent,
    // which cannot be reached from the key found.
    return m_user.modify(lumdex::registry::userRegistryFile(), [&](Key& root) -> LSTATUS {
      Key* found = root.find(key.path);
      return found ? change(root, *found, key.path) : ERROR_KEY_DELETED;
    });
  }

  void beginBatch() {
    // Held for this call alone, not for the batch, so other threads can go on making changes that
    // join it.
    std::lock_guard lock(m_mutex);
    m_user.beginBatch();
  }
  LSTATUS endBatch() {
    std::lock_guard lock(m_mutex);
    return m_user.endBatch();
  }

  void setForTesting(const std::vector<RegStringValue>* fonts,
                     const std::vector<RegStringValue>* substitutes) {
    std::lock_guard lock(m_mutex);
    // The strings are copied, so the caller's vectors need not outlive the call.
    m_fontsOverride = fonts ? typedValues(*fonts) : nullptr;
    m_substitutesOverride = substitutes ? typedValues(*substitutes) : nullptr;
  }

private:
  static std::uint32_t idOf(HKEY key) {
    const auto value = reinterpret_cast<std::uintptr_t>(key);
    // Wider values become 0, which is never a handle, rather than being cut down: 0x180000001
    // would otherwise pass for HKEY_CURRENT_USER.
    return value > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(value);
  }

  static bool predefined(std::uint32_t id) {
    return id == kClassesRootId || id == kCurrentUserId || id == kLocalMachineId;
  }

  // The open key a handle names; a predefined key has every right.
  LSTATUS resolve(HKEY handle, OpenKey& key) {
    switch (idOf(handle)) {
    case kClassesRootId:
      // Full rights do not make this root writable: open(), create() and changeKey() test the root
      // as well.
      key = OpenKey{Root::ClassesRoot, {}, KEY_ALL_ACCESS, nullptr};
      return ERROR_SUCCESS;
    case kCurrentUserId:
      key = OpenKey{Root::CurrentUser, {}, KEY_ALL_ACCESS, nullptr};
      return ERROR_SUCCESS;
    case kLocalMachineId:
      key = OpenKey{Root::LocalMachine, {}, KEY_ALL_ACCESS, nullptr};
      return ERROR_SUCCESS;
    default:
      break;
    }
    const auto found = m_keys.find(idOf(handle));
    if (found == m_keys.end())
      return ERROR_INVALID_HANDLE;
    key = found->second;
    return ERROR_SUCCESS;
  }

  // Files the key under a new number with the rights asked for, which replace those copied from
  // the parent. Any test of the parent's rights must therefore come before this call.
  HKEY add(OpenKey key, REGSAM desired) {
    key.access = desired;
    if (key.root == Root::LocalMachine) {
      if (samePath(key.path, splitPath(kFontsPath)))
        key.fixedValues = fontValues();
      else if (samePath(key.path, splitPath(kSubstitutesPath)))
        key.fixedValues = substituteValues();
    }
    // The first handle is 0x20000004, the next 0x20000008. Closing a handle does not return its
    // number for the next open.
    m_nextId += 4;
    m_keys.emplace(m_nextId, std::move(key));
    return reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(m_nextId));
  }

  Key& tree(Root root) {
    switch (root) {
    case Root::CurrentUser:
      return m_user.tree(lumdex::registry::userRegistryFile(), /*writable=*/true);
    case Root::LocalMachine: {
      Key& machine = m_machine.tree(lumdex::registry::machineRegistryFile(), /*writable=*/false);
      // Makes sure both virtual keys exist in the tree, so that open() finds them and subkey
      // enumeration lists them even when the machine file mentions neither.
      for (const std::u16string_view path : {kFontsPath, kSubstitutesPath}) {
        Key* at = &machine;
        for (const std::u16string& part : splitPath(path))
          at = &at->subkey(part);
      }
      return machine;
    }
    case Root::ClassesRoot:
      break;
    }
    // Nothing is ever added to this tree, since create() and changeKey() refuse its root; only the
    // root itself can be found.
    return m_classes;
  }

  // fontconfig is asked once, when a key first needs it.
  ValuesPtr fontValues() {
    if (m_fontsOverride)
      return m_fontsOverride;
    // Null means not asked yet. An empty answer is still a non-null list, so it is kept too, and
    // fonts installed later do not appear while the process runs.
    if (!m_fonts)
      m_fonts = typedValues(lumdex::fontValuesFromFontconfig());
    return m_fonts;
  }
  ValuesPtr substituteValues() {
    if (m_substitutesOverride)
      return m_substitutesOverride;
    if (!m_substitutes)
      m_substitutes = typedValues(lumdex::fontSubstitutesFromFontconfig());
    return m_substitutes;
  }

  std::mutex m_mutex;
  // The number last handed out; add() raises it before use.
  std::uint32_t m_nextId = 0x20000000u;
  std::map<std::uint32_t, OpenKey> m_keys;
  FileHive m_user{u"HKEY_CURRENT_USER"};
  FileHive m_machine{u"HKEY_LOCAL_MACHINE"};
  Key m_classes;
  ValuesPtr m_fonts, m_substitutes;
  ValuesPtr m_fontsOverride, m_substitutesOverride;
};

Registry& registry() {
  // Built on first use, which the language makes thread-safe, so calls during static
  // initialisation work too.
  static Registry instance;
  return instance;
}

std::u16string textOf(LPCWSTR text) {
  // Constructing a string from a null pointer is undefined, so null is turned into the empty name
  // here.
  return text ? std::u16string(text) : std::u16string();
}

} // namespace

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD /*options*/, REGSAM desired, PHKEY result) {
  if (!result)
    return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return registry().open(key, textOf(subKey), desired, result);
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD /*reserved*/, LPWSTR /*keyClass*/,
                        DWORD options, REGSAM desired, const SECURITY_ATTRIBUTES* /*security*/,
                        PHKEY result, DWORD* disposition) {
  // Unlike RegOpenKeyExW, a null subKey is refused here; an empty one opens `key` itself.
  if (!result || !subKey || options != REG_OPTION_NON_VOLATILE)
    return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return registry().create(key, subKey, desired, result, disposition);
}

LSTATUS RegCloseKey(HKEY key) {
  return registry().close(key);
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, DWORD* valueNameChars,
                      DWORD* /*reserved*/, DWORD* type, BYTE* data, DWORD* dataBytes) {
  if (!valueName || !valueNameChars)
    return ERROR_INVALID_PARAMETER;
  return registry().readValues(key, [&](const Values& values) -> LSTATUS {
    if (index >= values.size())
      return ERROR_NO_MORE_ITEMS;
    const Value& value = values[index];
    // The data goes first, and a data buffer without a size ends the call before the name is
    // touched. When a buffer is merely too small, the name is still handled, so one call reports
    // both sizes.
    const LSTATUS dataStatus = copyData(value, type, data, dataBytes);
    if (dataStatus == ERROR_INVALID_PARAMETER)
      return dataStatus;
    const LSTATUS nameStatus = copyName(value.name, valueName, valueNameChars);
    return nameStatus != ERROR_SUCCESS ? nameStatus : dataStatus;
  });
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD* /*reserved*/, DWORD* type, BYTE* data,
                         DWORD* dataBytes) {
  const std::u16string name = textOf(valueName);
  return registry().readValues(key, [&](const Values& values) -> LSTATUS {
    for (const Value& value : values) {
      if (lumdex::registry::sameName(value.name, name))
        return copyData(value, type, data, dataBytes);
    }
    return ERROR_FILE_NOT_FOUND;
  });
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD /*reserved*/, DWORD type,
                       const BYTE* data, DWORD dataBytes) {
  const std::u16string name = textOf(valueName);
  // Null data with a size of 0 is allowed and stores an empty value, or a lone terminator for the
  // string types.
  if ((!data && dataBytes != 0) || !lumdex::registry::isStorableName(name))
    return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> stored = storedData(type, data, dataBytes);
  return registry().changeKey(key, KEY_SET_VALUE, [&](Key&, Key& target, const Path&) {
    // The bytes are moved out, so this callback is good for a single run.
    target.setValue(name, type, std::move(stored));
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  const std::u16string name = textOf(valueName);
  return registry().changeKey(key, KEY_SET_VALUE, [&](Key&, Key& target, const Path&) {
    return target.removeValue(name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameChars, DWORD* /*reserved*/,
                      LPWSTR keyClass, DWORD* classChars, FILETIME* lastWriteTime) {
  if (!name || !nameChars)
    return ERROR_INVALID_PARAMETER;
  std::u16string found;
  const LSTATUS status = registry().subkeyName(key, index, found);
  if (status != ERROR_SUCCESS)
    return status;
  // *classChars is read as the buffer's size here and must not be zeroed before this test.
  if (keyClass && classChars && *classChars > 0)
    keyClass[0] = 0;
  if (classChars)
    *classChars = 0;
  if (lastWriteTime)
    *lastWriteTime = FILETIME{0, 0};
  return copyName(found, name, nameChars);
}

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  if (!subKey)
    return ERROR_INVALID_PARAMETER;
  const Path parts = splitPath(subKey);
  // No right is demanded of the handle; it only has to lie below HKEY_CURRENT_USER.
  return registry().changeKey(key, 0, [&](Key& root, Key& parent, const Path& parentPath) {
    // The full path is rebuilt from the root because the key to delete may be the handle's own,
    // whose parent lies above it. With a handle on "Software\A" and subKey "B\C", `name` becomes
    // "C" and `path` ends as "Software\A\B".
    Path path = parentPath;
    path.insert(path.end(), parts.begin(), parts.end());
    if (path.empty())
      return ERROR_ACCESS_DENIED; // the predefined key itself
    Key* const target = parts.empty() ? &parent : parent.find(parts);
    if (!target)
      return ERROR_FILE_NOT_FOUND;
    if (!target->subkeys().empty())
      return ERROR_ACCESS_DENIED;
    // Copied, because pop_back() destroys the element it came from.
    const std::u16string name = path.back();
    path.pop_back();
    // This find cannot fail: the target was just found below that parent.
    root.find(path)->removeSubkey(name);
    return ERROR_SUCCESS;
  });
}

void RegBeginWriteBatch() {
  registry().beginBatch();
}

LSTATUS RegEndWriteBatch() {
  return registry().endBatch();
}

void RegSetFontValuesForTesting(const std::vector<RegStringValue>* fonts,
                                const std::vector<RegStringValue>* substitutes) {
  registry().setForTesting(fonts, substitutes);
}
