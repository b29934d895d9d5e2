/*
 * Supplies the value types, object model, strings and containers that the framework's classes
 * build on. Points, sizes and rectangles add inline arithmetic to the plain Windows structs. The
 * DECLARE_ macros declare a class's run-time record and the IMPLEMENT_ macros define it; each
 * record reaches its base through a function pointer, which forms the inheritance chain. CString
 * keeps its text in one std::u16string, CArray wraps a std::vector, and CList owns linked nodes
 * that callers see as opaque positions. A bad index into a string or array surfaces as
 * std::out_of_range, while a null list position goes to AfxThrowInvalidArgException.
 */
#pragma once
// The framework's base: points, sizes and rectangles, CObject with its run-time classes, the
// exception classes (thrown as pointers, deleted by the catcher), CString (UTF-16) and the small
// collections.

#include "platform/fonts/WinGdiTypes.h"
#include "platform/win32/WinTypes.h"
#include "platform/win32/text/WinPrintfArg.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#define PASCAL
#define AFXAPI
#define afx_msg
using LPCTSTR = const char16_t*;
using LPTSTR = char16_t*;
using TCHAR = char16_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;
using ULONGLONG = std::uint64_t;
using LONGLONG = std::int64_t;
using POSITION = struct __POSITION*;
using LPBYTE = BYTE*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
// The ## operator pastes the prefix onto the argument before any macro expansion, so the argument
// must be a literal: _T("ab") becomes u"ab", but _T(NAME) becomes the identifier uNAME.
#define _T(x) u##x
#define L_(x) u##x

class CSize;
class CRect;

// Adds no fields and no virtual functions to POINT, so passing a CPoint where a POINT is taken by
// value loses nothing.
class CPoint : public POINT {
public:
  CPoint() : POINT{0, 0} {}
  CPoint(int x, int y) : POINT{x, y} {}
  CPoint(POINT point) : POINT(point) {}
  // Explicit, so that a message parameter or other integer never turns into a point without a
  // visible conversion.
  explicit CPoint(LPARAM packed);
  void Offset(int dx, int dy) {
    x += dx;
    y += dy;
  }
  bool operator==(const POINT& other) const { return x == other.x && y == other.y; }
  bool operator!=(const POINT& other) const { return !(*this == other); }
  CPoint operator+(const POINT& other) const { return {x + other.x, y + other.y}; }
  CPoint operator-(const POINT& other) const { return {x - other.x, y - other.y}; }
  CPoint operator-() const { return {-x, -y}; }
  CPoint& operator+=(const POINT& other) {
    Offset(other.x, other.y);
    return *this;
  }
  CPoint& operator-=(const POINT& other) {
    Offset(-other.x, -other.y);
    return *this;
  }
};

class CSize : public SIZE {
public:
  CSize() : SIZE{0, 0} {}
  CSize(int cx, int cy) : SIZE{cx, cy} {}
  CSize(SIZE size) : SIZE(size) {}
  bool operator==(const SIZE& other) const { return cx == other.cx && cy == other.cy; }
  bool operator!=(const SIZE& other) const { return !(*this == other); }
  CSize operator+(const SIZE& other) const { return {cx + other.cx, cy + other.cy}; }
  CSize operator-(const SIZE& other) const { return {cx - other.cx, cy - other.cy}; }
};

// The right and bottom edges are exclusive throughout: width is right - left, and PtInRect leaves
// those edges out. Nothing forces left <= right or top <= bottom, so Width and Height can be
// negative until NormalizeRect is called.
class CRect : public RECT {
public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& rect) : RECT(rect) {}
  CRect(POINT topLeft, SIZE size)
      : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
  CRect(POINT topLeft, POINT bottomRight)
      : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return {Width(), Height()}; }
  CPoint TopLeft() const { return {left, top}; }
  CPoint BottomRight() const { return {right, bottom}; }
  // Integer division drops the fraction toward zero: edges 1 and 4 give 2, while -4 and -1 give
  // -2. A centre can therefore round in different directions on either side of the origin.
  CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
  // A reversed rectangle counts as empty too, so normalize first if the corners may be swapped.
  // Being empty is wider than being null: (5, 5, 5, 5) is empty, but IsRectNull is true just for
  // four zeros.
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // With left 0 and right 10, x = 9 is inside and x = 10 is not, so rectangles that share an edge
  // never both claim a point. An empty or reversed rectangle contains no point.
  bool PtInRect(POINT point) const {
    return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
  }
  void SetRect(int l, int t, int r, int b) { *this = CRect(l, t, r, b); }
  void SetRectEmpty() { *this = CRect(); }
  void OffsetRect(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
  // Moves both opposite edges, so the width grows by 2 * dx and the height by 2 * dy. DeflateRect
  // passes negated amounts and does not stop at zero: a width of 10 deflated by 6 becomes -2.
  void InflateRect(int dx, int dy) {
    left -= dx;
    right += dx;
    top -= dy;
    bottom += dy;
  }
  void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  // Each axis is put in order on its own: (10, 0, 2, 5) becomes (2, 0, 10, 5), with top and bottom
  // untouched.
  void NormalizeRect() {
    if (left > right)
      std::swap(left, right);
    if (top > bottom)
      std::swap(top, bottom);
  }
  bool IntersectRect(const RECT& a, const RECT& b);
  bool UnionRect(const RECT& a, const RECT& b);
  bool operator==(const RECT& other) const {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
  }
  bool operator!=(const RECT& other) const { return !(*this == other); }
  // Lets a CRect be passed directly to functions taking LPRECT or LPCRECT. The pointer is to this
  // object, so a callee that writes through it changes the rectangle.
  operator RECT*() { return this; }
  operator const RECT*() const { return this; }
};

// Run-time classes.
class CObject;
// One record describes one class. The base is held as a function rather than a pointer to its
// record, so a record can be built without the base's record existing yet, whatever order the
// source files are initialized in.
struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;
  CObject* (*m_pfnCreateObject)();
  CRuntimeClass* (*m_pfnGetBaseClass)();

  // A new object of the class; null for a class made without DECLARE_DYNCREATE.
  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

// A declaration is enough here because Serialize takes the archive by reference.
class CArchive;

class CObject {
public:
  // Virtual so that deleting through a CObject pointer, as callers of CreateObject do, or through
  // CException::Delete, runs the destructor of the actual class.
  virtual ~CObject() = default;
  static CRuntimeClass* GetThisClass();
  // Virtual, so it reports the class of the actual object, whereas the static GetThisClass reports
  // the class it is named on. A derived class that omits the DECLARE_ macros inherits both and is
  // reported as its nearest base that has them.
  virtual CRuntimeClass* GetRuntimeClass() const;
  BOOL IsKindOf(const CRuntimeClass* runtimeClass) const;
  virtual void Serialize(CArchive& archive);

protected:
  // Protected, so a CObject can exist just as the base part of a derived object.
  CObject() = default;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

// Leaves the access level at public, so members written after the macro are public unless another
// access specifier follows it.
#define DECLARE_DYNAMIC(class_name)                                                                \
public:                                                                                            \
  static CRuntimeClass* GetThisClass();                                                            \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                              \
  DECLARE_DYNAMIC(class_name)                                                                      \
  static CObject* CreateObject();

// Declares the same members as DECLARE_DYNCREATE; the serial form differs in IMPLEMENT_SERIAL,
// which takes the schema number from its caller.
#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

// The record is a function-local static, built on the first call and shared by all later ones, so
// two classes can be compared by record address. `prefix` is empty for an ordinary class and
// carries the template head for a class template. The base must offer an accessible GetThisClass,
// whose address is stored without being called.
#define AFX_IMPLEMENT_RUNTIMECLASS(prefix, class_name, base_class_name, schema, create)            \
  prefix CRuntimeClass* class_name::GetThisClass() {                                               \
    static CRuntimeClass runtimeClass{#class_name, static_cast<int>(sizeof(class_name)), schema,   \
                                      create, &base_class_name::GetThisClass};                     \
    return &runtimeClass;                                                                          \
  }                                                                                                \
  prefix CRuntimeClass* class_name::GetRuntimeClass() const {                                      \
    return GetThisClass();                                                                         \
  }

// The null creation function is what makes the class one that cannot be created by its record.
#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                             \
  AFX_IMPLEMENT_RUNTIMECLASS(, class_name, base_class_name, 0xFFFF, nullptr)

// Needs a default constructor, which may be protected or private because CreateObject is a member.
// The object comes from new, so whoever receives the pointer has to delete it.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                           \
  CObject* class_name::CreateObject() {                                                            \
    return new class_name;                                                                         \
  }                                                                                                \
  AFX_IMPLEMENT_RUNTIMECLASS(, class_name, base_class_name, 0xFFFF, &class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, schema)                                      \
  CObject* class_name::CreateObject() {                                                            \
    return new class_name;                                                                         \
  }                                                                                                \
  AFX_IMPLEMENT_RUNTIMECLASS(, class_name, base_class_name, schema, &class_name::CreateObject)

// For a class template: IMPLEMENT_DYNCREATE_T(CView2<T>, CView, template <class T>) after the
// template's definition.
#define IMPLEMENT_DYNCREATE_T(class_name, base_class_name, ...)                                    \
  __VA_ARGS__ CObject* class_name::CreateObject() {                                                \
    return new class_name;                                                                         \
  }                                                                                                \
  AFX_IMPLEMENT_RUNTIMECLASS(__VA_ARGS__, class_name, base_class_name, 0xFFFF,                     \
                             &class_name::CreateObject)

// Exceptions: thrown as pointers; the catcher calls Delete().
class CException : public CObject {
  // The macro gives each exception class its own record, so a handler that caught a CException
  // pointer can tell the kinds apart with IsKindOf.
  DECLARE_DYNAMIC(CException)
public:
  // The object must have been made with new, and the pointer must not be used after this call. The
  // virtual destructor also releases what derived classes hold, such as the file name in
  // CFileException.
  void Delete() { delete this; }
  // The description; FALSE when there is none.
  virtual BOOL GetErrorMessage(LPTSTR buffer, UINT capacity, UINT* helpContext = nullptr) const;
  virtual int ReportError(UINT type = 0x30, UINT messageId = 0) const;
};

class CMemoryException : public CException {
  DECLARE_DYNAMIC(CMemoryException)
};

class CNotSupportedException : public CException {
  DECLARE_DYNAMIC(CNotSupportedException)
};

class CResourceException : public CException {
  DECLARE_DYNAMIC(CResourceException)
};

class CUserException : public CException {
  DECLARE_DYNAMIC(CUserException)
};

class CInvalidArgException : public CException {
  DECLARE_DYNAMIC(CInvalidArgException)
};

class CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)
public:
  // The values follow the order of the names, from none = 0 to badSchema = 7, so inserting a name
  // in the middle renumbers those after it.
  enum { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
  explicit CArchiveException(int cause = none) : m_cause(cause) {}
  int m_cause;
};

class CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)
public:
  // Numbered separately from the causes in CArchiveException: endOfFile is 14 here and 3 there. An
  // m_cause value has meaning only together with the exception's class.
  enum {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };
  CFileException(int cause = none, LONG osError = -1, const char16_t* fileName = nullptr);
  BOOL GetErrorMessage(LPTSTR buffer, UINT capacity, UINT* helpContext = nullptr) const override;
  static int OsErrorToException(LONG osError);
  int m_cause;
  LONG m_lOsError;
  // A string of its own rather than a pointer, so the name stays readable after the buffer given
  // by the throwing code has gone out of scope.
  std::u16string m_strFileName;
};

// The noreturn attribute on these functions tells the compiler that control does not continue, so
// a check such as CList::checked can call one without a return or else branch after it.
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowArchiveException(int cause, const char16_t* fileName = nullptr);
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1,
                                        const char16_t* fileName = nullptr);

// UTF-16 text.
class CString {
public:
  CString() = default;
  // Null is accepted as the empty string, here and in the assignment, append, concatenation and
  // equality operators that take a pointer.
  CString(const char16_t* text) : m_text(text ? text : u"") {}
  // Copies exactly `length` units, zeros included, so the source needs no terminator but must hold
  // that many. A negative length becomes a huge unsigned size and makes std::u16string throw.
  CString(const char16_t* text, int length) : m_text(text, static_cast<std::size_t>(length)) {}
  // The unit comes first and the count second: CString(u'-', 3) is "---".
  CString(char16_t unit, int repeat = 1) : m_text(static_cast<std::size_t>(repeat), unit) {}
  CString(const std::u16string& text) : m_text(text) {}
  CString(std::u16string&& text) : m_text(std::move(text)) {}
  // Narrow text in the ANSI code page.
  explicit CString(const char* text);

  // Counts UTF-16 units, not characters; a character outside the Basic Multilingual Plane is a
  // surrogate pair and counts as 2.
  int GetLength() const { return static_cast<int>(m_text.size()); }
  bool IsEmpty() const { return m_text.empty(); }
  void Empty() { m_text.clear(); }
  // Checked access: an index equal to the length throws std::out_of_range, so the terminator
  // cannot be read this way. A negative index becomes a huge unsigned value and fails the same
  // check.
  char16_t GetAt(int index) const { return m_text.at(static_cast<std::size_t>(index)); }
  void SetAt(int index, char16_t unit) { m_text.at(static_cast<std::size_t>(index)) = unit; }
  char16_t operator[](int index) const { return GetAt(index); }
  // The pointer refers to the string's own storage, so it is valid only until the string is
  // changed or destroyed. Code that reads up to a terminator stops at the first zero unit, even if
  // GetLength is larger.
  operator const char16_t*() const { return m_text.c_str(); }
  const char16_t* GetString() const { return m_text.c_str(); }
  const std::u16string& str() const { return m_text; }

  CString& operator=(const char16_t* text) {
    m_text = text ? text : u"";
    return *this;
  }
  CString& operator=(char16_t unit) {
    m_text.assign(1, unit);
    return *this;
  }
  CString& operator+=(const CString& other) {
    m_text += other.m_text;
    return *this;
  }
  CString& operator+=(const char16_t* text) {
    if (text)
      m_text += text;
    return *this;
  }
  CString& operator+=(char16_t unit) {
    m_text += unit;
    return *this;
  }
  friend CString operator+(const CString& a, const CString& b) {
    return CString(a.m_text + b.m_text);
  }
  friend CString operator+(const CString& a, const char16_t* b) {
    return CString(a.m_text + (b ? b : u""));
  }
  friend CString operator+(const char16_t* a, const CString& b) {
    return CString((a ? std::u16string(a) : std::u16string()) + b.m_text);
  }
  friend CString operator+(const CString& a, char16_t b) { return CString(a.m_text + b); }
  friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
  friend bool operator==(const CString& a, const char16_t* b) { return a.m_text == (b ? b : u""); }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, const char16_t* b) { return !(a == b); }
  // Orders by the numeric value of the UTF-16 units, with no regard to language or case: "Z"
  // (0x5A) sorts before "a" (0x61).
  friend bool operator<(const CString& a, const CString& b) { return a.m_text < b.m_text; }

  int Compare(const char16_t* other) const;
  int CompareNoCase(const char16_t* other) const;
  int Find(char16_t unit, int start = 0) const;
  int Find(const char16_t* text, int start = 0) const;
  int ReverseFind(char16_t unit) const;
  int FindOneOf(const char16_t* units) const;
  // Left, Right, Mid and the Span functions are const and return a new string, while the Make,
  // Trim, Replace, Insert and Delete families are non-const and work on the string they are called
  // on.
  CString Left(int count) const;
  CString Right(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString SpanIncluding(const char16_t* units) const;
  CString SpanExcluding(const char16_t* units) const;
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();
  CString& Trim();
  CString& Trim(char16_t unit);
  CString& Trim(const char16_t* units);
  CString& TrimLeft();
  CString& TrimLeft(char16_t unit);
  CString& TrimLeft(const char16_t* units);
  CString& TrimRight();
  CString& TrimRight(char16_t unit);
  CString& TrimRight(const char16_t* units);
  int Replace(char16_t oldUnit, char16_t newUnit);
  int Replace(const char16_t* oldText, const char16_t* newText);
  int Remove(char16_t unit);
  int Insert(int index, char16_t unit);
  int Insert(int index, const char16_t* text);
  int Delete(int index, int count = 1);
  // The next token of `delimiters` from *start, which moves past it; empty with *start -1 at
  // the end.
  CString Tokenize(const char16_t* delimiters, int& start) const;
  void SetString(const char16_t* text, int length);
  void Append(const char16_t* text) { *this += text; }
  void AppendChar(char16_t unit) { m_text += unit; }

  // A buffer of at least `minLength` units plus a terminator; ReleaseBuffer takes the text up to
  // its first zero (or `newLength` units).
  char16_t* GetBuffer(int minLength = 0);
  char16_t* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  // printf formatting with the Windows conventions, each argument captured with its own type.
  template <class... Args>
  void Format(const char16_t* format, const Args&... args) {
    // The captured arguments are held in a named local so that the array outlives the formatArgs
    // call that reads it. The template only does the capturing; the formatting itself sits in one
    // ordinary function.
    const auto captured = lumdex::printfArgs(args...);
    formatArgs(format, captured.data(), captured.size());
  }
  template <class... Args>
  void Format(UINT formatId, const Args&... args) {
    // The result of LoadString is not tested: a missing resource leaves an empty format. GetString
    // then selects the overload taking a pointer, so this one does not call itself.
    CString format;
    format.LoadString(formatId);
    Format(format.GetString(), args...);
  }
  template <class... Args>
  void AppendFormat(const char16_t* format, const Args&... args) {
    // Formatting goes to a separate string first, so an argument may point into this string's own
    // text; it is read completely before the append can move that storage.
    CString more;
    more.Format(format, args...);
    *this += more;
  }
  // The string resource; FALSE (and empty) when there is none.
  BOOL LoadString(UINT id);

  // The text in the ANSI code page (CP_ACP) or another.
  std::string toNarrow(UINT codePage = 0) const;

private:
  void formatArgs(const char16_t* format, const lumdex::PrintfArg* args, std::size_t count);
  // The string's only state. It may contain zero units, which the operators comparing two CStrings
  // take into account.
  std::u16string m_text;
};

// CString arguments of the formatter are wide text.
lumdex::PrintfArg printfArgOf(const CString& text);

// Collections.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
  INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  // -1 for an empty array, which is why sizes and indexes are signed; a loop `for (i = 0; i <=
  // GetUpperBound(); ++i)` then runs zero times.
  INT_PTR GetUpperBound() const { return GetSize() - 1; }
  bool IsEmpty() const { return m_items.empty(); }
  // The unnamed second parameter is accepted and ignored. Growing adds value-initialized elements
  // (null pointers, zeros, empty strings) and shrinking destroys those at the end. A change of
  // capacity moves the elements, so references and GetData pointers must be fetched again.
  void SetSize(INT_PTR size, INT_PTR = -1) { m_items.resize(static_cast<std::size_t>(size)); }
  void RemoveAll() { m_items.clear(); }
  // Throws std::out_of_range for an index outside the array, negative ones included. SetAt,
  // ElementAt and the subscript operators pass through here and share the check, so none of them
  // grows the array.
  TYPE& GetAt(INT_PTR index) { return m_items.at(static_cast<std::size_t>(index)); }
  const TYPE& GetAt(INT_PTR index) const { return m_items.at(static_cast<std::size_t>(index)); }
  void SetAt(INT_PTR index, ARG_TYPE item) { GetAt(index) = item; }
  TYPE& ElementAt(INT_PTR index) { return GetAt(index); }
  TYPE& operator[](INT_PTR index) { return GetAt(index); }
  const TYPE& operator[](INT_PTR index) const { return GetAt(index); }
  TYPE* GetData() { return m_items.data(); }
  INT_PTR Add(ARG_TYPE item) {
    m_items.push_back(item);
    return GetUpperBound();
  }
  // Writing index 5 in an array of 2 first makes the size 6; elements 2 to 4 get default values
  // and element 5 gets the item.
  void SetAtGrow(INT_PTR index, ARG_TYPE item) {
    if (index >= GetSize())
      SetSize(index + 1);
    SetAt(index, item);
  }
  // An index past the end pads with default elements before inserting: size 2, index 4 and count 1
  // give size 5, with elements 2 and 3 as padding. Otherwise the elements from `index` on move up
  // by `count`.
  void InsertAt(INT_PTR index, ARG_TYPE item, INT_PTR count = 1) {
    if (index > GetSize())
      SetSize(index);
    m_items.insert(m_items.begin() + index, static_cast<std::size_t>(count), item);
  }
  // The range is checked before anything is erased, so a refused call leaves the array as it was.
  // With size 5, RemoveAt(3, 2) removes the last two elements, while RemoveAt(4, 2) is refused
  // because 6 > 5.
  void RemoveAt(INT_PTR index, INT_PTR count = 1) {
    if (index < 0 || count < 0 || index + count > GetSize())
      AfxThrowInvalidArgException();
    m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
  }
  // Returns the index of the first added element, which is the old size: appending to an array of
  // 3 returns 3.
  INT_PTR Append(const CArray& other) {
    const INT_PTR first = GetSize();
    m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    return first;
  }
  void Copy(const CArray& other) { m_items = other.m_items; }

private:
  std::vector<TYPE> m_items;
};

// Stores bare pointers, so removing an element or destroying the array does not free what it
// points to.
class CPtrArray : public CArray<void*, void*> {};
// Elements are CStrings but arguments are plain text pointers, so each stored item is a copy of
// the caller's text, and a null pointer is stored as an empty string.
class CStringArray : public CArray<CString, const char16_t*> {};

// A list of values, positions walking it.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
public:
  CList() = default;
  // Copying is disabled because the list owns its nodes through raw pointers; a memberwise copy
  // would have both lists delete the same nodes.
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;
  ~CList() override { RemoveAll(); }
  INT_PTR GetCount() const { return m_count; }
  INT_PTR GetSize() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }
  POSITION AddHead(ARG_TYPE value) { return insert(nullptr, m_head, value); }
  POSITION AddTail(ARG_TYPE value) { return insert(m_tail, nullptr, value); }
  TYPE& GetHead() { return checked(m_head)->value; }
  const TYPE& GetHead() const { return checked(m_head)->value; }
  TYPE& GetTail() { return checked(m_tail)->value; }
  const TYPE& GetTail() const { return checked(m_tail)->value; }
  // The value is copied out before RemoveAt deletes the node that holds it. On an empty list,
  // `checked` throws before anything changes.
  TYPE RemoveHead() {
    TYPE value = checked(m_head)->value;
    RemoveAt(positionOf(m_head));
    return value;
  }
  TYPE RemoveTail() {
    TYPE value = checked(m_tail)->value;
    RemoveAt(positionOf(m_tail));
    return value;
  }
  // The next pointer is read before its node is deleted. Every position handed out earlier becomes
  // invalid, and values that are pointers are dropped without deleting their targets.
  void RemoveAll() {
    while (m_head) {
      Node* next = m_head->next;
      delete m_head;
      m_head = next;
    }
    m_tail = nullptr;
    m_count = 0;
  }
  // Null for an empty list, so `while (position)` around GetNext walks a list of any length,
  // including zero.
  POSITION GetHeadPosition() const { return positionOf(m_head); }
  POSITION GetTailPosition() const { return positionOf(m_tail); }
  // Returns the element at the current position and moves the position to the following one, or to
  // null after the last. Since it has already moved on, a copy saved before the call can be given
  // to RemoveAt while the walk continues.
  TYPE& GetNext(POSITION& position) {
    Node* node = checked(nodeOf(position));
    position = positionOf(node->next);
    return node->value;
  }
  const TYPE& GetNext(POSITION& position) const {
    Node* node = checked(nodeOf(position));
    position = positionOf(node->next);
    return node->value;
  }
  TYPE& GetPrev(POSITION& position) {
    Node* node = checked(nodeOf(position));
    position = positionOf(node->prev);
    return node->value;
  }
  const TYPE& GetPrev(POSITION& position) const {
    Node* node = checked(nodeOf(position));
    position = positionOf(node->prev);
    return node->value;
  }
  TYPE& GetAt(POSITION position) { return checked(nodeOf(position))->value; }
  const TYPE& GetAt(POSITION position) const { return checked(nodeOf(position))->value; }
  void SetAt(POSITION position, ARG_TYPE value) { checked(nodeOf(position))->value = value; }
  // Each neighbour is linked past the node, or m_head or m_tail is updated where there is no
  // neighbour; removing the sole node sets both to null. Just null is detected, so the position
  // must belong to a live node of this list. Other positions stay valid.
  void RemoveAt(POSITION position) {
    Node* node = checked(nodeOf(position));
    (node->prev ? node->prev->next : m_head) = node->next;
    (node->next ? node->next->prev : m_tail) = node->prev;
    delete node;
    --m_count;
  }
  // A null position means the head here and the tail in InsertAfter, so neither function rejects
  // it.
  POSITION InsertBefore(POSITION position, ARG_TYPE value) {
    Node* at = nodeOf(position);
    return at ? insert(at->prev, at, value) : AddHead(value);
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE value) {
    Node* at = nodeOf(position);
    return at ? insert(at, at->next, value) : AddTail(value);
  }
  // The search begins after the given position, so passing the last hit finds the next duplicate.
  // In the list 5, 7, 5, Find(5) returns the first node, Find(5, first) the third, and a further
  // call from there null.
  POSITION Find(ARG_TYPE value, POSITION after = nullptr) const {
    for (Node* node = after ? nodeOf(after)->next : m_head; node; node = node->next) {
      if (node->value == value)
        return positionOf(node);
    }
    return nullptr;
  }
  // Counts from zero by walking from the head, so the cost grows with the index. An index at or
  // past the count runs off the end and gives null; a negative one skips the loop and would yield
  // the head without the test in the return.
  POSITION FindIndex(INT_PTR index) const {
    Node* node = m_head;
    for (INT_PTR i = 0; node && i < index; ++i)
      node = node->next;
    return index < 0 ? nullptr : positionOf(node);
  }

private:
  // The head has a null prev and the tail a null next. A node keeps its address for life, which
  // lets that address serve as the position.
  struct Node {
    TYPE value;
    Node* prev = nullptr;
    Node* next = nullptr;
  };
  static Node* nodeOf(POSITION position) { return reinterpret_cast<Node*>(position); }
  static POSITION positionOf(Node* node) { return reinterpret_cast<POSITION>(node); }
  // Turns a null node, from an empty list or a finished walk, into an exception before it is
  // dereferenced.
  static Node* checked(Node* node) {
    if (!node)
      AfxThrowInvalidArgException();
    return node;
  }
  // `prev` and `next` must be adjacent nodes, with null standing for an end of the list. The node
  // is allocated and its value copied before any link changes, so an exception there leaves the
  // list intact. In an empty list both are null and the node becomes head and tail at once.
  POSITION insert(Node* prev, Node* next, ARG_TYPE value) {
    Node* node = new Node{value, prev, next};
    (prev ? prev->next : m_head) = node;
    (next ? next->prev : m_tail) = node;
    ++m_count;
    return positionOf(node);
  }
  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  // Changed only by insert, RemoveAt and RemoveAll, so that it matches the number of linked nodes
  // without a walk.
  INT_PTR m_count = 0;
};

// Holds object pointers without owning them: whoever empties the list must delete the objects
// separately if they are no longer needed.
class CObList : public CList<CObject*, CObject*> {};
class CPtrList : public CList<void*, void*> {};

// A list of strings, positions walking it.
class CStringList : public CObject {
public:
  INT_PTR GetCount() const { return m_count; }
  INT_PTR GetSize() const { return GetCount(); }
  bool IsEmpty() const { return m_count == 0; }
  POSITION AddHead(const char16_t* text);
  POSITION AddTail(const char16_t* text);
  CString& GetHead();
  CString& GetTail();
  CString RemoveHead();
  CString RemoveTail();
  void RemoveAll();
  POSITION GetHeadPosition() const;
  POSITION GetTailPosition() const;
  // The functions that return an element are non-const and have no const versions, unlike those in
  // CList. A const CStringList can therefore be counted and searched for positions, but its
  // strings cannot be read through them.
  CString& GetNext(POSITION& position);
  CString& GetPrev(POSITION& position);
  CString& GetAt(POSITION position);
  void SetAt(POSITION position, const char16_t* text);
  void RemoveAt(POSITION position);
  POSITION InsertBefore(POSITION position, const char16_t* text);
  POSITION InsertAfter(POSITION position, const char16_t* text);
  POSITION Find(const char16_t* text, POSITION after = nullptr) const;
  POSITION FindIndex(INT_PTR index) const;

  CStringList() = default;
  // The nodes are held by raw pointers as in CList, so copying is ruled out for the same reason.
  CStringList(const CStringList&) = delete;
  CStringList& operator=(const CStringList&) = delete;
  ~CStringList() override;

private:
  struct Node {
    CString value;
    Node* prev = nullptr;
    Node* next = nullptr;
  };
  // Positions are node addresses cast to an opaque type that carries no mark of its list, so one
  // from a CList or another CStringList would compile here but must not be passed.
  static Node* nodeOf(POSITION position) { return reinterpret_cast<Node*>(position); }
  static POSITION positionOf(Node* node) { return reinterpret_cast<POSITION>(node); }
  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  INT_PTR m_count = 0;
};
