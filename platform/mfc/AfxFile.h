#pragma once
// Files and the least archive documents load through.

#include "platform/mfc/AfxCore.h"
#include "platform/win32/file/WinFile.h"

class CFile : public CObject {
  DECLARE_DYNAMIC(CFile)
public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000
  };
  enum SeekPosition { begin = 0, current = 1, end = 2 };

  CFile() = default;
  CFile(LPCTSTR path, UINT flags);
  ~CFile() override;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // FALSE with *error filled when the file cannot be opened.
  virtual BOOL Open(LPCTSTR path, UINT flags, CFileException* error = nullptr);
  virtual UINT Read(void* buffer, UINT count);
  virtual void Write(const void* buffer, UINT count);
  virtual ULONGLONG Seek(LONGLONG offset, UINT from);
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  void SeekToBegin() { Seek(0, begin); }
  virtual ULONGLONG GetPosition() const;
  virtual ULONGLONG GetLength() const;
  virtual void SetLength(ULONGLONG length);
  virtual void Flush();
  virtual void Close();
  virtual void Abort();
  const CString& GetFilePath() const { return m_strFileName; }
  CString GetFileName() const;
  HANDLE m_hFile = INVALID_HANDLE_VALUE;

protected:
  CString m_strFileName;
};

// Reads or writes an object's data on a file; documents serialize through it.
class CArchive {
public:
  enum Mode { store = 0, load = 1 };
  CArchive(CFile* file, UINT mode, int bufferSize = 4096, void* buffer = nullptr);
  ~CArchive();
  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return !IsLoading(); }
  CFile* GetFile() const { return m_pFile; }
  UINT Read(void* buffer, UINT count);
  void Write(const void* buffer, UINT count);
  void Flush() {}
  void Close() {}
  // One line of text (up to and without its line feed); FALSE at the end of the file.
  BOOL ReadString(CString& line);
  void WriteString(LPCTSTR text);
  class CDocument* m_pDocument = nullptr;

private:
  CFile* m_pFile;
  UINT m_nMode;
};
