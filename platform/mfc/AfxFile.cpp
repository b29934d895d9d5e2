/*
 * Reads and writes files through a Win32 handle, with an archive on top that works in one
 * direction. Opening reports failure by its result, while reading, writing and seeking throw a
 * CFileException. The archive keeps no buffer and hands each request straight to its file, which
 * it neither owns nor closes, so the file must stay open and outlive it. Text is UTF-8 on disk and
 * UTF-16 in memory.
 */
#include "platform/mfc/AfxFile.h"

#include "platform/win32/text/WinText.h"

IMPLEMENT_DYNAMIC(CFile, CObject)

CFile::CFile(LPCTSTR path, UINT flags) {
  CFileException error;
  // A constructor has no result to return, so a failed Open becomes an exception with the same
  // cause.
  if (!Open(path, flags, &error))
    AfxThrowFileException(error.m_cause, error.m_lOsError, path);
}

CFile::~CFile() {
  if (m_hFile != INVALID_HANDLE_VALUE)
    Abort();
}

BOOL CFile::Open(LPCTSTR path, UINT flags, CFileException* error) {
  // An object that is already open keeps its file; Close must come before another Open.
  if (m_hFile != INVALID_HANDLE_VALUE || !path) {
    if (error)
      *error = CFileException(CFileException::genericException, -1, path);
    return FALSE;
  }
  DWORD access = GENERIC_READ;
  switch (flags & 3) {
  case modeWrite:
    access = GENERIC_WRITE;
    break;
  case modeReadWrite:
    access = GENERIC_READ | GENERIC_WRITE;
    break;
  default:
    break;
  }
  DWORD share = 0;
  // shareExclusive matches no case and leaves share at 0, which lets no one else open the file.
  switch (flags & 0x70) {
  case shareDenyWrite:
    share = FILE_SHARE_READ;
    break;
  case shareDenyRead:
    share = FILE_SHARE_WRITE;
    break;
  case shareDenyNone:
  case shareCompat:
    share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    break;
  default:
    break;
  }
  // modeCreate alone empties an existing file, with modeNoTruncate it keeps the contents, and
  // without modeCreate the file must exist.
  const DWORD creation = (flags & modeCreate)
                             ? ((flags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS)
                             : OPEN_EXISTING;
  HANDLE file = CreateFileW(path, access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (error) {
      // The error code is read first, before another call can replace it.
      const LONG osError = static_cast<LONG>(GetLastError());
      *error = CFileException(CFileException::OsErrorToException(osError), osError, path);
    }
    return FALSE;
  }
  m_hFile = file;
  m_strFileName = path;
  return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
  DWORD read = 0;
  // Reaching the end of the file is no error: the count comes back short, or 0.
  if (count && !ReadFile(m_hFile, buffer, count, &read, nullptr)) {
    const LONG osError = static_cast<LONG>(GetLastError());
    AfxThrowFileException(CFileException::OsErrorToException(osError), osError, m_strFileName);
  }
  return read;
}

void CFile::Write(const void* buffer, UINT count) {
  DWORD written = 0;
  // A short write counts as a failure, since the caller gets no count to check.
  if (count && (!WriteFile(m_hFile, buffer, count, &written, nullptr) || written != count)) {
    const LONG osError = static_cast<LONG>(GetLastError());
    AfxThrowFileException(written != count ? CFileException::diskFull
                                           : CFileException::OsErrorToException(osError),
                          osError, m_strFileName);
  }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
  // The offset travels in two halves: 0x100000010 goes as high 1 and low 0x10, and the new
  // position is joined the same way.
  LONG high = static_cast<LONG>(offset >> 32);
  const DWORD low = SetFilePointer(m_hFile, static_cast<LONG>(offset & 0xFFFFFFFF), &high, from);
  // The marker value is also a possible low half of a real position, so only the error code tells
  // a failure apart.
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != 0) {
    const LONG osError = static_cast<LONG>(GetLastError());
    AfxThrowFileException(CFileException::badSeek, osError, m_strFileName);
  }
  return static_cast<ULONGLONG>(static_cast<DWORD>(high)) << 32 | low;
}

ULONGLONG CFile::GetPosition() const {
  LONG high = 0;
  const DWORD low = SetFilePointer(m_hFile, 0, &high, FILE_CURRENT);
  return static_cast<ULONGLONG>(static_cast<DWORD>(high)) << 32 | low;
}

ULONGLONG CFile::GetLength() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(m_hFile, &size))
    return 0;
  return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG length) {
  // The file is cut or extended at its pointer, which therefore ends up at the new end.
  Seek(static_cast<LONGLONG>(length), begin);
  SetEndOfFile(m_hFile);
}

void CFile::Flush() {
  FlushFileBuffers(m_hFile);
}

void CFile::Close() {
  if (m_hFile != INVALID_HANDLE_VALUE)
    CloseHandle(m_hFile);
  // The reset makes a second Close, or the destructor after one, harmless.
  m_hFile = INVALID_HANDLE_VALUE;
  m_strFileName.Empty();
}

void CFile::Abort() {
  Close();
}

CString CFile::GetFileName() const {
  const int slash = std::max(m_strFileName.ReverseFind(u'\\'), m_strFileName.ReverseFind(u'/'));
  return m_strFileName.Mid(slash + 1);
}

CArchive::CArchive(CFile* file, UINT mode, int, void*) : m_pFile(file), m_nMode(mode) {}

CArchive::~CArchive() = default;

UINT CArchive::Read(void* buffer, UINT count) {
  if (!IsLoading())
    AfxThrowArchiveException(CArchiveException::writeOnly);
  return m_pFile->Read(buffer, count);
}

void CArchive::Write(const void* buffer, UINT count) {
  if (IsLoading())
    AfxThrowArchiveException(CArchiveException::readOnly);
  m_pFile->Write(buffer, count);
}

BOOL CArchive::ReadString(CString& line) {
  std::string bytes;
  char unit = 0;
  bool any = false;
  // Reading byte by byte leaves the file just after the line. "ab\r\ncd" gives "ab", then "cd"
  // without a line end, then FALSE; an empty line gives TRUE with empty text.
  while (Read(&unit, 1) == 1) {
    any = true;
    if (unit == '\n')
      break;
    bytes += unit;
  }
  if (!bytes.empty() && bytes.back() == '\r')
    bytes.pop_back();
  std::u16string text;
  if (!bytes.empty()) {
    // Decoding waits for the whole line, since a character may take several bytes. The size is
    // passed explicitly, so no closing null is counted.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    text.resize(static_cast<std::size_t>(std::max(0, length)));
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                        length);
  }
  line = CString(std::move(text));
  return any ? TRUE : FALSE;
}

void CArchive::WriteString(LPCTSTR text) {
  const std::string bytes = CString(text).toNarrow(CP_UTF8);
  // No line end or length is added; text meant for ReadString needs its own "\n".
  Write(bytes.data(), static_cast<UINT>(bytes.size()));
}
