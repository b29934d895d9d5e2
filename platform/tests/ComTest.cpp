/*
 * Checks COM initialisation, object creation, the task allocator and the stream over global
 * memory. The cases about initialisation run on fresh threads, because the count and the model
 * belong to a thread and would otherwise carry over between tests. The stream cases work through
 * shared helpers: seek and sizeOf check the result of their call as they answer, and readAll reads
 * from the current position to the end. A test therefore has to seek back before it can read what
 * it has just written.
 */
#include "platform/win32/com/WinCom.h"
#include "platform/win32/guid/WinGuid.h"
#include "platform/win32/memory/WinMemory.h"
#include "platform/win32/text/WinMLang.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs `body` on a thread of its own, which starts with no COM initialisation.
template <class Body>
void onNewThread(Body body) {
  // The join makes the caller wait, so the expectations in the body are finished before the test
  // goes on and captured locals stay alive. Nested calls work the same way.
  std::thread thread(body);
  thread.join();
}

TEST(ComBasics, InitialisationCountsPerThreadAndKeepsItsModel) {
  onNewThread([] {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // S_FALSE is a success: the thread was initialised already with this model, and the call still
    // counts, so two CoUninitialize calls are now owed. The flag about DDE is not part of the
    // model.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE), S_FALSE);
    // Another model neither counts nor changes the thread's.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    EXPECT_EQ(CoInitializeEx(nullptr, 0x100), E_INVALIDARG);
    // Another thread has a count and a model of its own.
    onNewThread([] {
      EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
      CoUninitialize();
    });
    CoUninitialize();
    // Only one of the two counted calls is undone here, so the apartment model still holds and the
    // other one is refused.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    CoUninitialize();
    // Two calls counted, two undone; more undo nothing, so the next call is the first again.
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    // CoInitialize asks for the apartment model, which clashes with the multithreaded one just
    // taken. The refused call is not counted, so a single CoUninitialize follows.
    EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);
    CoUninitialize();
  });
}

TEST(ComBasics, ObjectsAreCreatedOnThreadsThatNeverInitialised) {
  onNewThread([] {
    IUnknown* object = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_CMultiLanguage, nullptr, CLSCTX_ALL, IID_IMLangFontLink2,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    ASSERT_NE(object, nullptr);
    // A count of 0 shows that creation handed over exactly one reference, the caller's.
    EXPECT_EQ(object->Release(), 0u);
  });
}

TEST(ComBasics, TaskAllocatorSharesTheTaskMemory) {
  IMalloc* allocator = nullptr;
  EXPECT_EQ(CoGetMalloc(0, &allocator), E_INVALIDARG);
  EXPECT_EQ(allocator, nullptr);
  ASSERT_EQ(CoGetMalloc(MEMCTX_TASK, &allocator), S_OK);
  ASSERT_NE(allocator, nullptr);
  void* same = nullptr;
  EXPECT_EQ(allocator->QueryInterface(IID_IMalloc, &same), S_OK);
  EXPECT_EQ(same, allocator);

  auto* block = static_cast<char*>(allocator->Alloc(6));
  ASSERT_NE(block, nullptr);
  // Six bytes are the five letters and the NUL, which the string comparison after the reallocation
  // depends on.
  std::memcpy(block, "items", 6);
  EXPECT_GE(allocator->GetSize(block), 6u);
  block = static_cast<char*>(allocator->Realloc(block, 4096));
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block, "items");
  EXPECT_GE(allocator->GetSize(block), 4096u);
  // Either side frees what the other allocated.
  CoTaskMemFree(block);
  LPOLESTR text = nullptr;
  ASSERT_EQ(StringFromCLSID(IID_IMalloc, &text), S_OK);
  EXPECT_EQ(std::u16string(text), u"{00000002-0000-0000-C000-000000000046}");
  allocator->Free(text);
  // Reallocating to size 0 frees the block and answers null, so nothing is left to free.
  EXPECT_EQ(allocator->Realloc(allocator->Alloc(8), 0), nullptr);
  allocator->Free(nullptr);
  EXPECT_EQ(allocator->DidAlloc(nullptr), 0);
  allocator->Release();
}

// Reads until a call fails or delivers nothing, and leaves the position at the end. The buffer of
// 700 bytes differs from the 1024 used for writing, so reads cross the borders between written
// pieces: 5000 bytes arrive as seven full buffers and one of 100.
std::string readAll(IStream* stream) {
  std::string bytes;
  char buffer[700];
  UINT read = 0;
  while (stream->Read(buffer, sizeof buffer, &read) == S_OK && read != 0)
    bytes.append(buffer, read);
  return bytes;
}

// Moves the position, checks the result against the expected one and answers the position
// reported. The value 0xDEAD put in beforehand shows up in a comparison if a successful Seek
// reports nothing.
std::uint64_t seek(IStream* stream, std::int64_t move, DWORD origin, HRESULT expected = S_OK) {
  LARGE_INTEGER distance{};
  distance.QuadPart = move;
  ULARGE_INTEGER position{};
  position.QuadPart = 0xDEAD;
  EXPECT_EQ(stream->Seek(distance, origin, &position), expected);
  return position.QuadPart;
}

// STATFLAG_NONAME asks for no name, so pwcsName has to be null and the caller has no string to
// free.
std::uint64_t sizeOf(IStream* stream) {
  STATSTG status{};
  EXPECT_EQ(stream->Stat(&status, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(status.type, STGTY_STREAM);
  EXPECT_EQ(status.pwcsName, nullptr);
  return status.cbSize.QuadPart;
}

TEST(MemoryStream, GrowsAsWrittenInPiecesAndReadsBack) {
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(sizeOf(stream), 0u);
  EXPECT_EQ(readAll(stream), "");

  // A file copied in pieces of 1024 bytes, the last one short.
  std::string file(5000, '\0');
  // The values run through the whole range of a byte again and again, NUL included, so a stream
  // that treated its contents as text would fail.
  std::iota(file.begin(), file.end(), '\0');
  for (std::size_t at = 0; at < file.size(); at += 1024) {
    // 5000 bytes make four pieces of 1024 and a last one of 904.
    const auto piece = static_cast<UINT>(std::min<std::size_t>(1024, file.size() - at));
    UINT written = 0;
    ASSERT_EQ(stream->Write(file.data() + at, piece, &written), S_OK);
    EXPECT_EQ(written, piece);
  }
  EXPECT_EQ(sizeOf(stream), file.size());
  EXPECT_EQ(readAll(stream), "") << "the position is at the end";
  EXPECT_EQ(seek(stream, 0, STREAM_SEEK_SET), 0u);
  EXPECT_EQ(readAll(stream), file);

  // Written over the end from inside: the stream grows by what passes the end.
  seek(stream, -2, STREAM_SEEK_END);
  // The write starts at 4998: "WX" replaces the last two bytes and "YZ" extends the stream to
  // 5002.
  ASSERT_EQ(stream->Write("WXYZ", 4, nullptr), S_OK);
  EXPECT_EQ(sizeOf(stream), file.size() + 2);
  // From 5002 back to 4997, one byte before the overwritten part, so the result begins with an
  // untouched byte of the file.
  seek(stream, -5, STREAM_SEEK_CUR);
  EXPECT_EQ(readAll(stream), file.substr(file.size() - 3, 1) + "WXYZ");
  EXPECT_EQ(stream->Release(), 0u);
}

TEST(MemoryStream, SeeksFromEachOriginAndRefusesPlacesBeforeTheStart) {
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ASSERT_EQ(stream->Write("0123456789", 10, nullptr), S_OK);
  // Each row starts at position 4 of 10 bytes. Moving 2 from the current place gives 6, and so
  // does -4 from the end; 25 lies past the end and is allowed. A move of -11 from the end would
  // give -1, INT64_MAX from the end would overflow a signed 64-bit sum, and 3 is no known origin.
  struct Row {
    std::int64_t move;
    DWORD origin;
    HRESULT result;
    std::uint64_t position; // after the call; the old one (4) kept on failure
  } rows[] = {
      {3, STREAM_SEEK_SET, S_OK, 3},
      {2, STREAM_SEEK_CUR, S_OK, 6},
      {-4, STREAM_SEEK_END, S_OK, 6},
      {-1, STREAM_SEEK_END, S_OK, 9},
      {0, STREAM_SEEK_END, S_OK, 10},
      {25, STREAM_SEEK_SET, S_OK, 25},
      {-1, STREAM_SEEK_SET, STG_E_INVALIDFUNCTION, 4},
      {-5, STREAM_SEEK_CUR, STG_E_INVALIDFUNCTION, 4},
      {-11, STREAM_SEEK_END, STG_E_INVALIDFUNCTION, 4},
      {INT64_MAX, STREAM_SEEK_END, STG_E_INVALIDFUNCTION, 4},
      {0, 3, STG_E_INVALIDFUNCTION, 4},
  };
  for (const Row& row : rows) {
    seek(stream, 4, STREAM_SEEK_SET);
    const std::uint64_t answered = seek(stream, row.move, row.origin, row.result);
    if (row.result == S_OK) {
      EXPECT_EQ(answered, row.position) << row.move << " from " << row.origin;
    }
    // A move of 0 from the current place asks for the real position, which shows that a refused
    // seek has moved nothing.
    EXPECT_EQ(seek(stream, 0, STREAM_SEEK_CUR), row.position) << row.move << " from " << row.origin;
  }
  EXPECT_EQ(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr), S_OK);
  stream->Release();
}

TEST(MemoryStream, GapsAndGrownSizesReadAsZeros) {
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ASSERT_EQ(stream->Write("ab", 2, nullptr), S_OK);
  // Past the end: nothing changes until a write.
  seek(stream, 5, STREAM_SEEK_SET);
  EXPECT_EQ(sizeOf(stream), 2u);
  // One byte written at 5 into a stream of 2 makes the size 6, and bytes 2 to 4 become zeros.
  ASSERT_EQ(stream->Write("c", 1, nullptr), S_OK);
  seek(stream, 0, STREAM_SEEK_SET);
  EXPECT_EQ(readAll(stream), std::string("ab\0\0\0c", 6));

  ULARGE_INTEGER size{};
  size.QuadPart = 2;
  ASSERT_EQ(stream->SetSize(size), S_OK);
  // The position 6 now lies beyond the size of 2, which is valid just as after a seek.
  EXPECT_EQ(seek(stream, 0, STREAM_SEEK_CUR), 6u) << "SetSize keeps the position";
  size.QuadPart = 4;
  ASSERT_EQ(stream->SetSize(size), S_OK);
  seek(stream, 0, STREAM_SEEK_SET);
  EXPECT_EQ(readAll(stream), std::string("ab\0\0", 4)) << "the cut byte does not come back";
  size.QuadPart = std::uint64_t{1} << 40;
  EXPECT_EQ(stream->SetSize(size), STG_E_MEDIUMFULL);
  // The refused size leaves the stream as it was, with its 4 bytes.
  EXPECT_EQ(sizeOf(stream), 4u);
  stream->Release();
}

TEST(MemoryStream, GivenBlockIsTheFirstContentsAndFreedOnlyWhenAsked) {
  for (const BOOL deleteOnRelease : {FALSE, TRUE}) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 5);
    std::memcpy(GlobalLock(block), "hello", 5);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, deleteOnRelease, &stream), S_OK);
    EXPECT_EQ(sizeOf(stream), 5u);
    EXPECT_EQ(readAll(stream), "hello");
    stream->Release();
    if (deleteOnRelease) {
      // GlobalFree answers the handle itself when it fails, here because the block is gone
      // already. In the other branch the block outlives the stream and the test has to free it.
      EXPECT_EQ(GlobalFree(block), block) << "the stream freed it";
    } else {
      EXPECT_EQ(GlobalSize(block), 5u);
      EXPECT_EQ(GlobalFree(block), nullptr);
    }
  }
  // Starts as a value other than null, so the null found below must have been stored by the
  // failing call.
  IStream* stream = reinterpret_cast<IStream*>(&stream);
  EXPECT_EQ(
      CreateStreamOnHGlobal(reinterpret_cast<HGLOBAL>(std::uintptr_t{0x7FFFFFF0}), TRUE, &stream),
      E_INVALIDARG);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, nullptr), E_INVALIDARG);
}

TEST(MemoryStream, ReleaseAnswersTheCountLeftAndTheRestIsNotImplemented) {
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, FALSE, &stream), S_OK);
  void* asked = nullptr;
  for (const IID* iid : {&IID_IUnknown, &IID_ISequentialStream, &IID_IStream}) {
    ASSERT_EQ(stream->QueryInterface(*iid, &asked), S_OK);
    EXPECT_EQ(asked, stream);
  }
  EXPECT_EQ(stream->QueryInterface(IID_IMalloc, &asked), E_NOINTERFACE);
  EXPECT_EQ(asked, nullptr);
  // One reference from creation and one from each of the three successful queries make 4, and this
  // call makes 5. The refused query added none.
  EXPECT_EQ(stream->AddRef(), 5u);

  const ULARGE_INTEGER none{};
  IStream* copy = nullptr;
  EXPECT_EQ(stream->CopyTo(nullptr, none, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(stream->Commit(0), E_NOTIMPL);
  EXPECT_EQ(stream->Revert(), E_NOTIMPL);
  EXPECT_EQ(stream->LockRegion(none, none, 0), E_NOTIMPL);
  EXPECT_EQ(stream->UnlockRegion(none, none, 0), E_NOTIMPL);
  EXPECT_EQ(stream->Clone(&copy), E_NOTIMPL);
  EXPECT_EQ(stream->Stat(nullptr, STATFLAG_DEFAULT), STG_E_INVALIDPOINTER);

  // Released as a viewer drops its stream: until the count reaches 0.
  std::vector<UINT> counts;
  UINT left = 0;
  // The loop stops at the first 0, since the stream must not be used after its last reference is
  // gone.
  do {
    left = stream->Release();
    counts.push_back(left);
  } while (left != 0);
  EXPECT_EQ(counts, (std::vector<UINT>{4, 3, 2, 1, 0}));
}

} // namespace
