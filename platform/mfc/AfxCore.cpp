/*
 * Provides the base that windows, dialogs and documents build on: rectangles, runtime class
 * records, exceptions, a UTF-16 string and a linked list of strings. Class records form a chain
 * from derived to base, which type checks walk upwards. Exceptions are thrown as pointers to heap
 * objects, so the code that catches one must release it. The string keeps its text in a
 * std::u16string and mostly clamps indexes instead of failing, whereas the list throws when asked
 * for an element it does not have.
 */
#include "platform/mfc/AfxCore.h"

#include "platform/user/WinResources.h"
#include "platform/user/WinUser.h"
#include "platform/win32/file/WinFile.h"
#include "platform/win32/text/WinCase.h"
#include "platform/win32/text/WinPrintf.h"
#include "platform/win32/text/WinText.h"

#include <cstring>

// Both halves are read as signed 16-bit numbers, so points left of or above the primary screen
// stay negative: a low word of 0xFFFB gives x = -5.
CPoint::CPoint(LPARAM packed) : POINT{GET_X_LPARAM(packed), GET_Y_LPARAM(packed)} {}

// Takes the inner edges: (0, 0, 10, 10) and (5, 5, 20, 20) give (5, 5, 10, 10). The new value is
// complete before it is assigned, so either argument may be this rectangle.
bool CRect::IntersectRect(const RECT& a, const RECT& b) {
  *this = CRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
  if (IsRectEmpty()) {
    // Rectangles that do not overlap give crossed edges; these are replaced by zeros so no odd
    // values remain.
    SetRectEmpty();
    return false;
  }
  return true;
}

// An empty rectangle is ignored instead of pulling the result towards its corner: (0, 0, 0, 0)
// with (5, 5, 10, 10) gives (5, 5, 10, 10), not (0, 0, 10, 10). FALSE comes back only if the
// result is empty.
bool CRect::UnionRect(const RECT& a, const RECT& b) {
  const CRect first(a);
  const CRect second(b);
  if (first.IsRectEmpty())
    *this = second;
  else if (second.IsRectEmpty())
    *this = first;
  else
    *this = CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom));
  return !IsRectEmpty();
}

// Null when the class has no factory, as with classes that have type information but cannot be
// created by name.
CObject* CRuntimeClass::CreateObject() const {
  return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

// Follows the base links up to the root. A class counts as derived from itself, and a null base
// gives FALSE.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* current = this; current;
       current = current->m_pfnGetBaseClass ? current->m_pfnGetBaseClass() : nullptr) {
    if (current == base)
      return TRUE;
  }
  return FALSE;
}

// The root of the chain: it has no base function, which ends the walk in IsDerivedFrom. As a local
// static it is built on first use, so class records used during startup do not depend on the order
// of initialisation.
CRuntimeClass* CObject::GetThisClass() {
  static CRuntimeClass runtimeClass{"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr,
                                    nullptr};
  return &runtimeClass;
}

CRuntimeClass* CObject::GetRuntimeClass() const {
  return GetThisClass();
}

BOOL CObject::IsKindOf(const CRuntimeClass* runtimeClass) const {
  return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

void CObject::Serialize(CArchive&) {}

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)

BOOL CException::GetErrorMessage(LPTSTR buffer, UINT capacity, UINT*) const {
  // The base class has no text of its own. FALSE makes ReportError use the message id it was
  // given.
  if (buffer && capacity)
    buffer[0] = 0;
  return FALSE;
}

// The exception's own text comes first, then the string resource; without either the box is empty.
// Returns the button pressed.
int CException::ReportError(UINT type, UINT messageId) const {
  char16_t text[512];
  CString message;
  if (GetErrorMessage(text, 512))
    message = text;
  else if (messageId)
    message.LoadString(messageId);
  return MessageBoxW(nullptr, message, u"", type);
}

CFileException::CFileException(int cause, LONG osError, const char16_t* fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName ? fileName : u"") {}

// Builds the cause's text, followed by ": " and the file name if there is one. Text that is too
// long is cut, not refused.
BOOL CFileException::GetErrorMessage(LPTSTR buffer, UINT capacity, UINT*) const {
  if (!buffer || capacity == 0)
    return FALSE;
  // Indexed directly by m_cause, so the order must follow the values of the cause constants.
  static const char16_t* const kCauses[] = {
      u"没有错误",         u"发生未知错误", u"找不到文件",       u"路径无效", u"打开的文件太多",
      u"拒绝访问",         u"文件句柄无效", u"不能删除当前目录", u"目录已满", u"定位错误",
      u"硬件输入输出错误", u"共享冲突",     u"锁定冲突",         u"磁盘已满", u"已到文件末尾"};
  const bool known = m_cause >= 0 && m_cause < static_cast<int>(std::size(kCauses));
  // A cause outside the table takes the text for genericException.
  std::u16string text = known ? kCauses[m_cause] : kCauses[genericException];
  if (!m_strFileName.empty())
    text += u": " + m_strFileName;
  // One unit is kept for the terminator: a capacity of 4 holds 3 units of text.
  const std::size_t length = std::min<std::size_t>(capacity - 1, text.size());
  std::copy_n(text.data(), length, buffer);
  buffer[length] = 0;
  return TRUE;
}

// Turns a Windows error code into a cause for the table in GetErrorMessage. Codes not listed
// become genericException; the caller keeps the exact code in m_lOsError if needed.
int CFileException::OsErrorToException(LONG osError) {
  switch (osError) {
  case 0:
    return none;
  case ERROR_FILE_NOT_FOUND:
    return fileNotFound;
  case ERROR_PATH_NOT_FOUND:
    return badPath;
  case ERROR_TOO_MANY_OPEN_FILES:
    return tooManyOpenFiles;
  case ERROR_ACCESS_DENIED:
    return accessDenied;
  case ERROR_INVALID_HANDLE:
    return invalidFile;
  case 32: // ERROR_SHARING_VIOLATION
    return sharingViolation;
  case 33: // ERROR_LOCK_VIOLATION
    return lockViolation;
  case 112: // ERROR_DISK_FULL
    return diskFull;
  case 38: // ERROR_HANDLE_EOF
    return endOfFile;
  default:
    return genericException;
  }
}

// Like the throw functions after it, this one does not return. The catcher gets a pointer and
// calls Delete on it, as afxThreadEntry does.
void AfxThrowMemoryException() {
  throw new CMemoryException;
}
void AfxThrowNotSupportedException() {
  throw new CNotSupportedException;
}
void AfxThrowResourceException() {
  throw new CResourceException;
}
void AfxThrowUserException() {
  throw new CUserException;
}
void AfxThrowInvalidArgException() {
  throw new CInvalidArgException;
}
void AfxThrowArchiveException(int cause, const char16_t*) {
  throw new CArchiveException(cause);
}
void AfxThrowFileException(int cause, LONG osError, const char16_t* fileName) {
  throw new CFileException(cause, osError, fileName);
}

namespace {

// A null set contains nothing, and the terminator never matches, since the loop stops there.
bool contains(const char16_t* units, char16_t unit) {
  for (; units && *units; ++units) {
    if (*units == unit)
      return true;
  }
  return false;
}

// Includes the full-width space U+3000, so trimming also works on East Asian text.
bool isSpace(char16_t unit) {
  return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n' || unit == u'\v' ||
         unit == u'\f' || unit == 0x3000;
}

} // namespace

// Converts from the system's ANSI code page. Null, empty or unconvertible text leaves the string
// empty.
CString::CString(const char* text) {
  if (!text || !*text)
    return;
  // With -1 as input length the count includes the terminator: "abc" gives 4. The buffer needs
  // room for it, and the last resize takes it off again, leaving 3.
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 1)
    return;
  m_text.resize(static_cast<std::size_t>(length));
  MultiByteToWideChar(CP_ACP, 0, text, -1, m_text.data(), length);
  m_text.resize(static_cast<std::size_t>(length - 1));
}

// Compares unit by unit without language rules and reduces the result to -1, 0 or 1. Null counts
// as empty text.
int CString::Compare(const char16_t* other) const {
  const std::u16string_view right(other ? other : u"");
  const int result = std::u16string_view(m_text).compare(right);
  return result < 0 ? -1 : result > 0 ? 1 : 0;
}

// The -1 marks the other text as ending at its terminator, while this string passes its real
// length.
int CString::CompareNoCase(const char16_t* other) const {
  const int result = lumdex::compareNoCase(
      m_text.data(), static_cast<std::ptrdiff_t>(m_text.size()), other ? other : u"", -1);
  return result < 0 ? -1 : result > 0 ? 1 : 0;
}

// A start at the very end finds nothing, as no unit is left there. The text overload accepts that
// start, because empty text can still match at the end.
int CString::Find(char16_t unit, int start) const {
  if (start < 0 || start >= GetLength())
    return -1;
  const auto found = m_text.find(unit, static_cast<std::size_t>(start));
  return found == std::u16string::npos ? -1 : static_cast<int>(found);
}

int CString::Find(const char16_t* text, int start) const {
  if (!text || start < 0 || start > GetLength())
    return -1;
  const auto found = m_text.find(text, static_cast<std::size_t>(start));
  return found == std::u16string::npos ? -1 : static_cast<int>(found);
}

int CString::ReverseFind(char16_t unit) const {
  const auto found = m_text.rfind(unit);
  return found == std::u16string::npos ? -1 : static_cast<int>(found);
}

// Gives the first position that holds any unit of the set: "a;b,c" with ",;" gives 1.
int CString::FindOneOf(const char16_t* units) const {
  for (std::size_t i = 0; i < m_text.size(); ++i) {
    if (contains(units, m_text[i]))
      return static_cast<int>(i);
  }
  return -1;
}

CString CString::Left(int count) const {
  return CString(m_text.substr(0, static_cast<std::size_t>(std::clamp(count, 0, GetLength()))));
}

CString CString::Right(int count) const {
  const int length = std::clamp(count, 0, GetLength());
  return CString(m_text.substr(m_text.size() - static_cast<std::size_t>(length)));
}

// The full length is more than can remain after first; the other overload cuts it to fit.
CString CString::Mid(int first) const {
  return Mid(first, GetLength());
}

// Ranges that stick out are trimmed: on "abcdef", a start of 4 and a count of 10 give "ef".
CString CString::Mid(int first, int count) const {
  first = std::clamp(first, 0, GetLength());
  // Relies on first being clamped already; otherwise the upper limit could fall below 0.
  count = std::clamp(count, 0, GetLength() - first);
  return CString(m_text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

CString CString::SpanIncluding(const char16_t* units) const {
  std::size_t length = 0;
  while (length < m_text.size() && contains(units, m_text[length]))
    ++length;
  return CString(m_text.substr(0, length));
}

// The text before the first unit of the set, or the whole string if none occurs or the set is
// null.
CString CString::SpanExcluding(const char16_t* units) const {
  std::size_t length = 0;
  while (length < m_text.size() && !contains(units, m_text[length]))
    ++length;
  return CString(m_text.substr(0, length));
}

// Maps one unit to one unit, so the length stays the same and no letter grows into two.
CString& CString::MakeUpper() {
  for (char16_t& unit : m_text)
    unit = lumdex::caseUpper(unit);
  return *this;
}

CString& CString::MakeLower() {
  for (char16_t& unit : m_text)
    unit = lumdex::caseLower(unit);
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(m_text.begin(), m_text.end());
  return *this;
}

// Trimming the right end first means the erase at the front moves only text that is kept.
CString& CString::Trim() {
  return TrimRight().TrimLeft();
}

CString& CString::Trim(char16_t unit) {
  return TrimRight(unit).TrimLeft(unit);
}

CString& CString::Trim(const char16_t* units) {
  return TrimRight(units).TrimLeft(units);
}

CString& CString::TrimLeft() {
  std::size_t first = 0;
  while (first < m_text.size() && isSpace(m_text[first]))
    ++first;
  m_text.erase(0, first);
  return *this;
}

CString& CString::TrimLeft(char16_t unit) {
  // Wraps the unit as a terminated set. A unit of 0 makes an empty set, so nothing is trimmed.
  const char16_t units[2] = {unit, 0};
  return TrimLeft(units);
}

CString& CString::TrimLeft(const char16_t* units) {
  std::size_t first = 0;
  while (first < m_text.size() && contains(units, m_text[first]))
    ++first;
  m_text.erase(0, first);
  return *this;
}

CString& CString::TrimRight() {
  while (!m_text.empty() && isSpace(m_text.back()))
    m_text.pop_back();
  return *this;
}

CString& CString::TrimRight(char16_t unit) {
  const char16_t units[2] = {unit, 0};
  return TrimRight(units);
}

CString& CString::TrimRight(const char16_t* units) {
  while (!m_text.empty() && contains(units, m_text.back()))
    m_text.pop_back();
  return *this;
}

int CString::Replace(char16_t oldUnit, char16_t newUnit) {
  int count = 0;
  for (char16_t& unit : m_text) {
    if (unit == oldUnit) {
      unit = newUnit;
      ++count;
    }
  }
  return count;
}

// Replaces matches from left to right without overlap and returns their number. Inserted text is
// not searched again: "aaa" with "aa" replaced by "a" gives "aa" and a count of 1.
int CString::Replace(const char16_t* oldText, const char16_t* newText) {
  // Empty text would match at the same place forever.
  if (!oldText || !*oldText)
    return 0;
  const std::u16string from(oldText);
  const std::u16string to(newText ? newText : u"");
  int count = 0;
  std::u16string result;
  std::size_t position = 0;
  while (true) {
    const std::size_t found = m_text.find(from, position);
    if (found == std::u16string::npos)
      break;
    result.append(m_text, position, found - position);
    result += to;
    position = found + from.size();
    ++count;
  }
  // Adds what follows the last match, or the whole text if there was none.
  result.append(m_text, position, std::u16string::npos);
  m_text.swap(result);
  return count;
}

int CString::Remove(char16_t unit) {
  const std::size_t before = m_text.size();
  m_text.erase(std::remove(m_text.begin(), m_text.end(), unit), m_text.end());
  return static_cast<int>(before - m_text.size());
}

int CString::Insert(int index, char16_t unit) {
  index = std::clamp(index, 0, GetLength());
  m_text.insert(m_text.begin() + index, unit);
  return GetLength();
}

// An index outside the text is moved to the nearest end, and null inserts nothing. The new length
// is returned in either case.
int CString::Insert(int index, const char16_t* text) {
  index = std::clamp(index, 0, GetLength());
  if (text)
    m_text.insert(static_cast<std::size_t>(index), text);
  return GetLength();
}

// Unlike Insert, an index outside the text changes nothing. A count that is too large stops at the
// end.
int CString::Delete(int index, int count) {
  if (index >= 0 && index < GetLength() && count > 0)
    m_text.erase(static_cast<std::size_t>(index),
                 static_cast<std::size_t>(std::min(count, GetLength() - index)));
  return GetLength();
}

// Returns the next token and moves start past it; start becomes -1 when no token is left, which
// ends the caller's loop. On "a,,b" with "," the calls give "a" with start 2, "b" with start 4,
// then an empty string with -1.
CString CString::Tokenize(const char16_t* delimiters, int& start) const {
  if (start < 0 || start > GetLength()) {
    start = -1;
    return {};
  }
  std::size_t first = static_cast<std::size_t>(start);
  while (first < m_text.size() && contains(delimiters, m_text[first]))
    ++first;
  if (first >= m_text.size()) {
    start = -1;
    return {};
  }
  std::size_t last = first;
  while (last < m_text.size() && !contains(delimiters, m_text[last]))
    ++last;
  // Skips the delimiter that ended the token; at the end of the text there is none to skip.
  start = static_cast<int>(last + (last < m_text.size() ? 1 : 0));
  return CString(m_text.substr(first, last - first));
}

// Copies exactly length units, embedded terminators included, so text must have that many. Null or
// a negative length empties the string.
void CString::SetString(const char16_t* text, int length) {
  m_text.assign(text ? text : u"", text ? static_cast<std::size_t>(std::max(0, length)) : 0);
}

// Grows the text to minLength but never shrinks it. The added units are zeros and count as length
// until ReleaseBuffer is called. The pointer lasts until the string next changes.
char16_t* CString::GetBuffer(int minLength) {
  if (minLength > GetLength())
    m_text.resize(static_cast<std::size_t>(minLength));
  return m_text.data();
}

char16_t* CString::GetBufferSetLength(int length) {
  m_text.resize(static_cast<std::size_t>(std::max(0, length)));
  return m_text.data();
}

// A negative length cuts at the first terminator: "abc" written into a buffer of 260 leaves a
// length of 3. Any other length can only shorten the text.
void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    const auto end = m_text.find(u'\0');
    if (end != std::u16string::npos)
      m_text.resize(end);
  } else {
    m_text.resize(std::min(static_cast<std::size_t>(newLength), m_text.size()));
  }
}

// A missing string clears the old text, so the string never keeps a stale value after FALSE.
BOOL CString::LoadString(UINT id) {
  const std::u16string* text = lumdex::user::findString(id);
  if (!text) {
    m_text.clear();
    return FALSE;
  }
  m_text = *text;
  return TRUE;
}

std::string CString::toNarrow(UINT codePage) const {
  std::string result;
  if (m_text.empty())
    return result;
  // The length is passed explicitly, so no terminator is counted and units after an embedded one
  // are converted too. A failed conversion gives 0 and so an empty result.
  const int length =
      WideCharToMultiByte(codePage, 0, m_text.data(), GetLength(), nullptr, 0, nullptr, nullptr);
  result.resize(static_cast<std::size_t>(std::max(0, length)));
  WideCharToMultiByte(codePage, 0, m_text.data(), GetLength(), result.data(), length, nullptr,
                      nullptr);
  return result;
}

void CString::formatArgs(const char16_t* format, const lumdex::PrintfArg* args, std::size_t count) {
  std::u16string out;
  // Formats into a separate string first, so an argument may point to this string's own text, as
  // when a string is formatted into itself.
  lumdex::printfWide(out, format, args, count);
  m_text.swap(out);
}

// Lets a CString be passed straight to %s, with its length given instead of searched for.
lumdex::PrintfArg printfArgOf(const CString& text) {
  return lumdex::PrintfArg::wideText(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

CStringList::~CStringList() {
  RemoveAll();
}

void CStringList::RemoveAll() {
  for (Node* node = m_head; node;) {
    // Read before the delete, as the node's link goes with it.
    Node* next = node->next;
    delete node;
    node = next;
  }
  m_head = m_tail = nullptr;
  m_count = 0;
}

// On an empty list AddTail creates the first node, so head and tail are set together in one place.
POSITION CStringList::AddHead(const char16_t* text) {
  return m_head ? InsertBefore(positionOf(m_head), text) : AddTail(text);
}

POSITION CStringList::AddTail(const char16_t* text) {
  if (m_tail)
    return InsertAfter(positionOf(m_tail), text);
  m_head = m_tail = new Node{CString(text)};
  m_count = 1;
  return positionOf(m_head);
}

// Throws on an empty list. The reference lasts until the node is removed.
CString& CStringList::GetHead() {
  if (!m_head)
    AfxThrowInvalidArgException();
  return m_head->value;
}

CString& CStringList::GetTail() {
  if (!m_tail)
    AfxThrowInvalidArgException();
  return m_tail->value;
}

CString CStringList::RemoveHead() {
  // Copied out before RemoveAt frees the node that holds it; GetHead throws first if the list is
  // empty.
  CString value = GetHead();
  RemoveAt(positionOf(m_head));
  return value;
}

CString CStringList::RemoveTail() {
  CString value = GetTail();
  RemoveAt(positionOf(m_tail));
  return value;
}

POSITION CStringList::GetHeadPosition() const {
  return positionOf(m_head);
}

POSITION CStringList::GetTailPosition() const {
  return positionOf(m_tail);
}

// Returns the element at position and moves position to the one after it, null after the last. A
// loop that removes elements must keep the old position for RemoveAt, after stepping on.
CString& CStringList::GetNext(POSITION& position) {
  Node* node = nodeOf(position);
  if (!node)
    AfxThrowInvalidArgException();
  position = positionOf(node->next);
  return node->value;
}

CString& CStringList::GetPrev(POSITION& position) {
  Node* node = nodeOf(position);
  if (!node)
    AfxThrowInvalidArgException();
  position = positionOf(node->prev);
  return node->value;
}

CString& CStringList::GetAt(POSITION position) {
  if (!position)
    AfxThrowInvalidArgException();
  return nodeOf(position)->value;
}

void CStringList::SetAt(POSITION position, const char16_t* text) {
  GetAt(position) = text;
}

// Joins the neighbours to each other; at either end the list's own head or tail pointer takes the
// neighbour's role. The position is invalid afterwards, while the others stay good.
void CStringList::RemoveAt(POSITION position) {
  Node* node = nodeOf(position);
  if (!node)
    AfxThrowInvalidArgException();
  (node->prev ? node->prev->next : m_head) = node->next;
  (node->next ? node->next->prev : m_tail) = node->prev;
  delete node;
  --m_count;
}

POSITION CStringList::InsertBefore(POSITION position, const char16_t* text) {
  Node* next = nodeOf(position);
  // A null position means the front here, and the back in InsertAfter.
  if (!next)
    return AddHead(text);
  Node* node = new Node{CString(text), next->prev, next};
  (next->prev ? next->prev->next : m_head) = node;
  // Done after the line above, which still needs the old previous node to link it, or the head, to
  // the new one.
  next->prev = node;
  ++m_count;
  return positionOf(node);
}

POSITION CStringList::InsertAfter(POSITION position, const char16_t* text) {
  Node* previous = nodeOf(position);
  if (!previous)
    return AddTail(text);
  Node* node = new Node{CString(text), previous, previous->next};
  (previous->next ? previous->next->prev : m_tail) = node;
  previous->next = node;
  ++m_count;
  return positionOf(node);
}

// Starts behind the given position, or at the head for null, so passing the last result back finds
// the next match.
POSITION CStringList::Find(const char16_t* text, POSITION after) const {
  Node* node = after ? nodeOf(after)->next : m_head;
  for (; node; node = node->next) {
    if (node->value == text)
      return positionOf(node);
  }
  return nullptr;
}

// Walks from the head, so the cost grows with the index. An index outside the list gives null.
POSITION CStringList::FindIndex(INT_PTR index) const {
  if (index < 0 || index >= m_count)
    return nullptr;
  Node* node = m_head;
  while (index-- > 0)
    node = node->next;
  return positionOf(node);
}
