// File operations of the shell: copy, move, rename and delete on the file system, with the
// owner's questions through message boxes and deletion into the desktop's trash.

#include "platform/shell/WinShell.h"

#include "platform/win32/WinFileName.h"
#include "platform/win32/file/WinFileIo.h"
#include "platform/win32/text/WinCase.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// What ends an operation early: 0 goes on.
using Outcome = DWORD;

bool separator(char16_t c) {
  return c == u'/' || c == u'\\';
}

// Reads a list whose strings each end in a null and which itself ends with an empty string:
// "a\0b\0\0" gives "a" and "b". A null pointer or an empty first string gives no paths.
std::vector<std::u16string> pathList(LPCWSTR list) {
  std::vector<std::u16string> paths;
  if (!list)
    return paths;
  while (*list) {
    std::u16string path(list);
    // Steps over the string and its terminator; the list ends when this lands on another null.
    list += path.size() + 1;
    paths.push_back(std::move(path));
  }
  return paths;
}

// The path without separators at its end (a root stays).
std::u16string trimmed(std::u16string path) {
  // Stopping at one unit keeps the root: "///" becomes "/", while "dir//" becomes "dir".
  while (path.size() > 1 && separator(path.back()))
    path.pop_back();
  return path;
}

// Index of the last separator of either kind, or npos. The index is tested before it is
// decremented, so the unsigned counter ends cleanly at 0 and an empty path falls straight through.
std::size_t lastSeparator(std::u16string_view path) {
  for (std::size_t i = path.size(); i-- > 0;)
    if (separator(path[i]))
      return i;
  return std::u16string_view::npos;
}

bool hasWildcard(std::u16string_view name) {
  return name.find_first_of(u"*?") != std::u16string_view::npos;
}

// Windows' wildcard match with letter case ignored; "*.*" takes names without a dot too.
bool matches(std::u16string_view pattern, std::u16string_view name) {
  if (pattern == u"*.*")
    pattern = u"*";
  // Greedy match with one point of return: `star` is the latest '*' and `resume` the place in the
  // name where its run ends. For "*ab" against "aab", 'b' fails on the second 'a', so the star
  // swallows one character and matching starts again at index 1, which succeeds.
  std::size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
  while (n < name.size()) {
    // The star is tested before plain equality; otherwise a name that really contains '*' would
    // use up the wildcard as an ordinary character.
    if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == u'?' || lumdex::caseLower(pattern[p]) ==
                                                                lumdex::caseLower(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::u16string_view::npos) {
      // A mismatch after a star lengthens its run by one character and retries the rest of the
      // pattern from just behind it.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  // Stars left over match nothing, so "a*" takes "a". Any other remainder means the name was too
  // short.
  while (p < pattern.size() && pattern[p] == u'*')
    ++p;
  return p == pattern.size();
}

std::string systemPathOf(const std::u16string& path) {
  return lumdex::systemPath(path.c_str());
}

std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Examples: "a" gives ".", "/a" gives "/", "/a/b" gives "/a". The result is never empty, so it can
// be opened or joined as it is.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// Inode numbers are unique only within one file system, hence the device too. Two hard links to
// one file also compare equal.
bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Follows links, so a link to a folder counts as a folder here, unlike the lstat checks on sources
// and targets.
bool isFolder(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Renames without replacing what has the new name meanwhile (where the file system can tell).
int renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  // These two codes mean that the flag or the call is not supported, and only then is the fallback
  // tried. Other errors, EEXIST among them, are the real answer.
  if (errno != EINVAL && errno != ENOSYS)
    return -1;
  struct stat status {};
  // lstat rather than stat, so that a link pointing nowhere still counts as a taken name.
  if (::lstat(to.c_str(), &status) == 0) {
    // The same errno renameat2 gives for a taken name, so callers need not know which way was
    // used.
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
}

// Flushes a folder's entries to disk; 0 or the errno.
int syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return errno;
  // errno is taken before close, which may overwrite it.
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

// Text for the error box of fail(). ERROR_INVALID_PARAMETER speaks of a subfolder because
// transfer() reports that case with it; run() returns the same code for bad arguments without
// showing a box.
std::u16string reasonOf(DWORD code) {
  switch (code) {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
    return u"找不到文件或文件夹。";
  case ERROR_ACCESS_DENIED:
    return u"拒绝访问。";
  case ERROR_DISK_FULL:
    return u"磁盘空间不足。";
  case ERROR_FILE_EXISTS:
  case ERROR_ALREADY_EXISTS:
    return u"已经存在同名的文件或文件夹。";
  case ERROR_INVALID_PARAMETER:
    return u"目标文件夹是源文件夹的子文件夹。";
  case ERROR_FILENAME_EXCED_RANGE:
    return u"文件名太长。";
  default:
    return u"错误 " + lumdex::utf16FromSystemName(std::to_string(code)) + u"。";
  }
}

// One shell operation, used for a single run(). Sources are expanded first, then go to remove() or
// one by one to transfer(), which renames or calls copyItem(); copyFolder() calls transfer() again
// for its children. The first non-zero Outcome is handed up unchanged and ends the whole
// operation; what was done before it stays done.
class FileOperation {
public:
  // Keeps a reference to the caller's structure, so it must outlive this object; aborted() writes
  // its flag there.
  explicit FileOperation(SHFILEOPSTRUCTW& operation)
      : m_operation(operation), m_flags(operation.fFlags), m_owner(operation.hwnd) {}

  int run();

private:
  struct Source {
    std::vector<std::string> items;
    // Set for a wildcard entry. run() then treats the destination as a folder even if a single
    // item matched.
    bool pattern = false;
  };

  Outcome expand(const std::u16string& entry, Source& source);
  Outcome remove(const std::vector<std::string>& items);
  Outcome transfer(const std::string& source, std::string target, bool move);
  Outcome copyItem(const std::string& source, const std::string& target, const struct stat& from,
                   bool replace);
  Outcome copyFile(const std::string& source, const std::string& target, const struct stat& from,
                   bool replace);
  Outcome copyLink(const std::string& source, const std::string& target, bool replace);
  Outcome copyFolder(const std::string& source, const std::string& target, const struct stat& from);
  Outcome makeFolder(const std::string& folder);
  Outcome namesIn(const std::string& folder, const char16_t* action,
                  std::vector<std::string>& names) const;
  std::string freeName(const std::string& target, bool folder) const;

  int ask(const std::u16string& text, const char16_t* caption, UINT type) const {
    return MessageBoxW(m_owner, text.c_str(), caption, type);
  }
  Outcome fail(DWORD code, const char16_t* action, const std::string& path) const;
  // Reads errno at the moment of the call, so callers that clean up first must put the saved value
  // back.
  Outcome failErrno(const char16_t* action, const std::string& path) const {
    return fail(lumdex::errorFromErrno(errno), action, path);
  }
  // Records for the caller that something was refused. With outcome 0 just one item is skipped and
  // the operation goes on; a non-zero outcome ends it.
  Outcome aborted(Outcome outcome) {
    m_operation.fAnyOperationsAborted = TRUE;
    return outcome;
  }
  // A rename goes through transfer() with `move` true, so the function code has to be looked at
  // first.
  const char16_t* actionOf(bool move) const {
    return m_operation.wFunc == FO_RENAME ? u"重命名" : move ? u"移动" : u"复制";
  }

  SHFILEOPSTRUCTW& m_operation;
  FILEOP_FLAGS m_flags;
  HWND m_owner;
  // While a move copies across file systems: every file is flushed, and the folders whose
  // entries changed are noted for a flush before the source goes.
  bool m_durable = false;
  // A set, so a folder that received many files is flushed once.
  std::set<std::string> m_changedFolders;
};

Outcome FileOperation::fail(DWORD code, const char16_t* action, const std::string& path) const {
  // The flag silences the box only; the code is returned either way.
  if (!(m_flags & FOF_NOERRORUI)) {
    const std::u16string text = u"无法" + std::u16string(action) + u"“" +
                                lumdex::utf16FromSystemName(path) + u"”：" + reasonOf(code);
    ask(text, u"文件操作错误", MB_OK | MB_ICONERROR);
  }
  return code;
}

// The items an entry of the source list stands for; ERROR_FILE_NOT_FOUND when it names nothing.
Outcome FileOperation::expand(const std::u16string& entry, Source& source) {
  // Separators at the end go first, or "dir/" would yield an empty name.
  const std::u16string path = trimmed(entry);
  const std::size_t slash = lastSeparator(path);
  const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  if (!hasWildcard(name)) {
    std::string item = systemPathOf(path);
    struct stat status {};
    // lstat accepts a link whose target is gone: the link itself is the item.
    if (::lstat(item.c_str(), &status) != 0)
      return fail(ERROR_FILE_NOT_FOUND, u"找到", item);
    // The root folder is never moved or deleted.
    if (m_operation.wFunc != FO_COPY && item == "/")
      return fail(ERROR_ACCESS_DENIED, m_operation.wFunc == FO_DELETE ? u"删除" : u"移动", item);
    source.items.push_back(std::move(item));
    return 0;
  }
  source.pattern = true;
  // The folder part of the pattern: "*.txt" gives ".", "/x*" gives "/", "/a/x*" gives "/a". The
  // root needs its own case because the text before its slash is empty.
  const std::u16string folder16 = slash == std::u16string::npos ? u"."
                                  : slash == 0                  ? u"/"
                                                                : path.substr(0, slash);
  const std::string folder = systemPathOf(folder16);
  std::error_code error;
  fs::directory_iterator listing(folder, error);
  if (error)
    return fail(ERROR_FILE_NOT_FOUND, u"找到", folder);
  std::vector<std::string> found;
  for (const fs::directory_entry& child : listing) {
    const std::string childName = child.path().filename().string();
    if (!matches(name, lumdex::utf16FromSystemName(childName)))
      continue;
    // is_directory follows links, so the second test keeps a link to a folder among the files. The
    // flag affects wildcard entries only; a folder named outright is still taken.
    if ((m_flags & FOF_FILESONLY) && child.is_directory(error) && !child.is_symlink(error))
      continue;
    found.push_back(joined(folder, childName));
  }
  // Directory order is unspecified; sorting makes the order of work and of questions repeatable.
  std::sort(found.begin(), found.end());
  source.items.insert(source.items.end(), found.begin(), found.end());
  // A pattern that matches nothing is no error here: the source just has no items.
  return 0;
}

// Asks once for the whole list, counting a folder as one item, then deletes in order and stops at
// the first failure.
Outcome FileOperation::remove(const std::vector<std::string>& items) {
  const bool trash = m_flags & FOF_ALLOWUNDO;
  if (!(m_flags & FOF_NOCONFIRMATION) && !items.empty()) {
    const std::u16string count = lumdex::utf16FromSystemName(std::to_string(items.size()));
    const std::u16string text = trash ? u"确实要把这 " + count + u" 个文件移到回收站吗？"
                                      : u"确实要永久删除这 " + count + u" 个文件吗？";
    // Every answer but Yes, a closed box included, cancels before anything is touched.
    if (ask(text, u"删除文件", MB_YESNO | (trash ? MB_ICONQUESTION : MB_ICONWARNING)) != IDYES)
      return aborted(ERROR_CANCELLED);
  }
  for (const std::string& item : items) {
    if (trash) {
      // Only success or failure is evaluated here, so every failure is shown as access denied.
      if (!QFile::moveToTrash(QFile::decodeName(QByteArray::fromStdString(item))))
        return fail(ERROR_ACCESS_DENIED, u"删除", item);
      continue;
    }
    std::error_code error;
    // Removes a link itself, not what it points to. A path already gone is no error, so an item
    // listed twice does not fail the second time.
    fs::remove_all(item, error);
    if (error)
      return fail(lumdex::errorFromErrno(error.value()), u"删除", item);
  }
  return 0;
}

// A name beside `target` that nothing has: "name - 副本.ext", then "name - 副本 (2).ext" …
// (folders keep their whole name as the stem). Empty when none is free.
std::string FileOperation::freeName(const std::string& target, bool folder) const {
  const std::string name = fileNameOf(target);
  std::string stem = name, extension;
  // Splits at the last dot: "a.tar.gz" becomes "a.tar - 副本.gz". With dot > 0 a name like
  // ".profile" stays whole instead of having an empty stem.
  if (const std::size_t dot = name.rfind('.'); !folder && dot != std::string::npos && dot > 0) {
    stem = name.substr(0, dot);
    extension = name.substr(dot);
  }
  const std::string folderPath = folderOf(target);
  for (int n = 1; n < 10000; ++n) {
    std::string candidate = stem + " - 副本";
    if (n > 1)
      candidate += " (" + std::to_string(n) + ")";
    candidate = joined(folderPath, candidate + extension);
    struct stat status {};
    // Only ENOENT proves a name free. Other lstat errors skip the candidate, so a name too long
    // for the file system ends in an empty result.
    if (::lstat(candidate.c_str(), &status) != 0 && errno == ENOENT)
      return candidate;
  }
  return {};
}

// Makes sure the destination folder exists, asking first unless FOF_NOCONFIRMMKDIR is set. Missing
// parents are created along with it, after that one question.
Outcome FileOperation::makeFolder(const std::string& folder) {
  if (isFolder(folder))
    return 0;
  if (!(m_flags & FOF_NOCONFIRMMKDIR)) {
    const std::u16string text =
        u"文件夹“" + lumdex::utf16FromSystemName(folder) + u"”不存在。\n\n是否要创建它？";
    if (ask(text, u"创建文件夹", MB_YESNO | MB_ICONQUESTION) != IDYES)
      return aborted(ERROR_CANCELLED);
  }
  std::error_code error;
  fs::create_directories(folder, error);
  if (error)
    return fail(lumdex::errorFromErrno(error.value()), u"创建文件夹", folder);
  return 0;
}

// Moves or copies one item to the path it gets.
Outcome FileOperation::transfer(const std::string& source, std::string target, bool move) {
  const char16_t* action = actionOf(move);
  struct stat from {};
  // lstat, so a link is moved or copied as a link. The copy functions later take type, mode and
  // times from this status.
  if (::lstat(source.c_str(), &from) != 0)
    return failErrno(action, source);
  struct stat to {};
  bool exists = ::lstat(target.c_str(), &to) == 0;
  if (exists && sameFile(from, to)) {
    // The item itself: never opened. A copy takes a free name; a move has nothing to do.
    if (move)
      return 0;
    target = freeName(target, S_ISDIR(from.st_mode));
    if (target.empty())
      return fail(ERROR_ALREADY_EXISTS, action, source);
    // The new name was just found free, so the collision branch below is skipped.
    exists = false;
  }
  if (S_ISDIR(from.st_mode)) {
    // Never into itself: a folder copied or moved into its own subfolder would not end.
    std::error_code sourceError, targetError;
    // Links are resolved on both sides so that a detour through one cannot hide the nesting. The
    // target itself may not exist yet, so its folder is compared.
    const fs::path folder = fs::canonical(source, sourceError);
    const fs::path into = fs::weakly_canonical(fs::path(folderOf(target)), targetError);
    if (!sourceError && !targetError) {
      // The slash at the end keeps siblings apart: for source "/a/b", a target folder "/a/b/c" is
      // refused while "/a/bc" passes. It is added to both sides, so the source folder itself is
      // refused too.
      const std::string prefix = folder.string() == "/" ? "/" : folder.string() + "/";
      if ((into.string() + "/").starts_with(prefix))
        return fail(ERROR_INVALID_PARAMETER, action, source);
    }
  }
  bool replace = false;
  if (exists) {
    // A rename neither merges nor replaces, whatever the flags say.
    if (m_operation.wFunc == FO_RENAME)
      return fail(ERROR_ALREADY_EXISTS, action, target);
    if (S_ISDIR(from.st_mode) && S_ISDIR(to.st_mode)) {
      // Folders of one name merge.
      std::vector<std::string> names;
      // The names are collected before the first transfer, so moving entries out does not disturb
      // a running listing.
      if (const Outcome outcome = namesIn(source, action, names))
        return outcome;
      for (const std::string& name : names)
        if (const Outcome outcome = transfer(joined(source, name), joined(target, name), move))
          return outcome;
      if (move)
        ::rmdir(source.c_str()); // stays when something in it was skipped
      return 0;
    }
    // `replace` stays false on this path, so a name taken in the meantime is reported rather than
    // overwritten.
    if (m_flags & FOF_RENAMEONCOLLISION) {
      target = freeName(target, S_ISDIR(from.st_mode));
      if (target.empty())
        return fail(ERROR_ALREADY_EXISTS, action, source);
    } else {
      if (!(m_flags & FOF_NOCONFIRMATION)) {
        const std::u16string text = u"目标位置已经包含名为“" +
                                    lumdex::utf16FromSystemName(fileNameOf(target)) +
                                    u"”的文件。\n\n是否要替换它？";
        switch (ask(text, u"确认文件替换", MB_YESNOCANCEL | MB_ICONWARNING)) {
        case IDYES:
          break;
        case IDNO:
          // No skips this item alone. In a merging move the item stays behind, which is why the
          // rmdir above may find its folder not empty.
          return aborted(0);
        default:
          return aborted(ERROR_CANCELLED);
        }
      }
      // A folder never replaces a file, nor a file a folder.
      if (S_ISDIR(from.st_mode) || S_ISDIR(to.st_mode))
        return fail(ERROR_ALREADY_EXISTS, action, target);
      replace = true;
    }
  }
  if (move) {
    // Plain rename puts the item in place of the old file in one step, and is used only when
    // replacing was allowed. Otherwise the no-replace form catches a target that appeared after
    // the lstat above.
    if ((replace ? ::rename(source.c_str(), target.c_str()) : renameNoReplace(source, target)) == 0)
      return 0;
    if (errno != EXDEV)
      return failErrno(action, source);
    // Across file systems: a copy, and the source goes only once the copy is whole and on disk.
    const bool durable = m_durable;
    // Read by all copy functions below copyItem(), however deep the folder. The old value is
    // restored on success and failure alike, so later items are not flushed needlessly.
    m_durable = true;
    const Outcome copied = copyItem(source, target, from, replace);
    m_durable = durable;
    if (copied)
      return copied;
    // The new entry in the target's folder must reach the disk too, not only the file's contents.
    m_changedFolders.insert(folderOf(target));
    for (const std::string& folder : m_changedFolders)
      if (const int failure = syncFolder(folder)) {
        // syncFolder() returns the errno as a value, but failErrno() reads it from errno.
        errno = failure;
        return failErrno(action, folder);
      }
    m_changedFolders.clear();
    std::error_code error;
    // Last on purpose: a failed copy or flush returns earlier and leaves the source whole.
    fs::remove_all(source, error);
    if (error)
      return fail(lumdex::errorFromErrno(error.value()), u"删除", source);
    return 0;
  }
  return copyItem(source, target, from, replace);
}

// The names in a folder, sorted.
Outcome FileOperation::namesIn(const std::string& folder, const char16_t* action,
                               std::vector<std::string>& names) const {
  std::error_code error;
  fs::directory_iterator listing(folder, error);
  if (error)
    return fail(lumdex::errorFromErrno(error.value()), action, folder);
  for (const fs::directory_entry& child : listing)
    names.push_back(child.path().filename().string());
  std::sort(names.begin(), names.end());
  return 0;
}

// Chooses by the type lstat reported; pipes, sockets and devices are refused. copyFolder() gets no
// `replace` because transfer() sets it only when neither side is a folder.
Outcome FileOperation::copyItem(const std::string& source, const std::string& target,
                                const struct stat& from, bool replace) {
  if (S_ISLNK(from.st_mode))
    return copyLink(source, target, replace);
  if (S_ISDIR(from.st_mode))
    return copyFolder(source, target, from);
  if (S_ISREG(from.st_mode))
    return copyFile(source, target, from, replace);
  return fail(ERROR_ACCESS_DENIED, u"复制", source);
}

// Writes to a temporary file in the target's own folder and renames it when complete. The target
// name thus never shows a half-written file, an old file survives a failed copy, and the rename
// stays within one folder.
Outcome FileOperation::copyFile(const std::string& source, const std::string& target,
                                const struct stat& from, bool replace) {
  // O_NOFOLLOW makes the open fail if a link has taken the file's place since the lstat.
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0)
    return failErrno(u"复制", source);
  std::string temporary = joined(folderOf(target), ".lumdex-copy-XXXXXX");
  // Fills in the X characters in the string itself, so `temporary` holds the real name afterwards.
  const int out = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    errno = error;
    return failErrno(u"复制", target);
  }
  int error = 0;
  std::vector<char> buffer(1 << 18);
  while (!error) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0) {
      // An interrupted read leaves `error` at 0, and the loop simply reads again.
      if (errno != EINTR)
        error = errno;
      continue;
    }
    if (got == 0)
      break;
    // write may take less than asked: with 100 bytes read and 60 written, the next round writes
    // the remaining 40 from offset 60.
    for (ssize_t done = 0; done < got && !error;) {
      const ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0) {
        if (errno != EINTR)
          error = errno;
      } else {
        done += put;
      }
    }
  }
  ::close(in);
  const struct timespec times[2] = {from.st_atim, from.st_mtim};
  // Done after the last write, which would change the modification time again. mkostemp creates
  // the file for its owner only, so the source's mode has to be set explicitly.
  if (!error && (::fchmod(out, from.st_mode & 07777) != 0 || ::futimens(out, times) != 0))
    error = errno;
  // Flushed before the rename, so that the final name does not reach the disk ahead of the
  // contents.
  if (!error && m_durable && ::fsync(out) != 0)
    error = errno;
  // close can report a delayed write error, which counts as a failed copy; an earlier error takes
  // precedence.
  if (::close(out) != 0 && !error)
    error = errno;
  if (!error && (replace ? ::rename(temporary.c_str(), target.c_str())
                         : renameNoReplace(temporary, target)) != 0)
    error = errno;
  if (error) {
    ::unlink(temporary.c_str());
    // unlink may have changed errno, and failErrno() needs the cause of the failure.
    errno = error;
    return failErrno(u"复制", source);
  }
  if (m_durable)
    m_changedFolders.insert(folderOf(target));
  return 0;
}

// Copies the link's text unchanged, so a relative link stays relative and may point elsewhere from
// its new folder. Its target need not exist.
Outcome FileOperation::copyLink(const std::string& source, const std::string& target,
                                bool replace) {
  std::error_code error;
  const fs::path to = fs::read_symlink(source, error);
  if (error)
    return fail(lumdex::errorFromErrno(error.value()), u"复制", source);
  // Made under a free temporary name, then renamed into place.
  const std::string folder = folderOf(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = joined(folder, ".lumdex-link-" + std::to_string(::getpid()) +
                                                     "-" + std::to_string(attempt));
    if (::symlink(to.c_str(), temporary.c_str()) != 0) {
      // The temporary name is taken, so the next number is tried, up to 100 names.
      if (errno == EEXIST)
        continue;
      return failErrno(u"复制", target);
    }
    // symlink cannot overwrite an existing name, so replacing a file needs this rename.
    if ((replace ? ::rename(temporary.c_str(), target.c_str())
                 : renameNoReplace(temporary, target)) != 0) {
      const int failure = errno;
      ::unlink(temporary.c_str());
      errno = failure;
      return failErrno(u"复制", source);
    }
    if (m_durable)
      m_changedFolders.insert(folder);
    return 0;
  }
  return fail(ERROR_ALREADY_EXISTS, u"复制", target);
}

// Creates a new folder and fills it through transfer(). mkdir fails if the name exists; merging is
// handled in transfer() before this is reached.
Outcome FileOperation::copyFolder(const std::string& source, const std::string& target,
                                  const struct stat& from) {
  // Private and writable until filled: a read-only mode copied from the source at once could block
  // creating the children.
  if (::mkdir(target.c_str(), 0700) != 0)
    return failErrno(u"复制", target);
  std::vector<std::string> names;
  if (const Outcome outcome = namesIn(source, u"复制", names))
    return outcome;
  // Children are copied even during a move; transfer() removes the whole source tree at the end.
  for (const std::string& name : names)
    if (const Outcome outcome = transfer(joined(source, name), joined(target, name), false))
      return outcome;
  // Applied after the children, because each new entry changes the folder's modification time.
  const struct timespec times[2] = {from.st_atim, from.st_mtim};
  ::chmod(target.c_str(), from.st_mode & 07777);
  ::utimensat(AT_FDCWD, target.c_str(), times, 0);
  if (m_durable) {
    // The folder holds its children's entries, its parent holds the folder's own, so both need a
    // flush.
    m_changedFolders.insert(target);
    m_changedFolders.insert(folderOf(target));
  }
  return 0;
}

// Checks all arguments and expands all sources before changing anything, then works through them
// in order. Returns 0 or the first error code.
int FileOperation::run() {
  m_operation.fAnyOperationsAborted = FALSE;
  const UINT function = m_operation.wFunc;
  if (function < FO_MOVE || function > FO_RENAME)
    return ERROR_INVALID_PARAMETER;
  const std::vector<std::u16string> entries = pathList(m_operation.pFrom);
  if (entries.empty())
    return ERROR_INVALID_PARAMETER;
  std::vector<std::u16string> destinations;
  if (function != FO_DELETE) {
    destinations = pathList(m_operation.pTo);
    // Sources and destinations go together one to one. Three sources with three destinations need
    // FOF_MULTIDESTFILES or a rename; three sources with one destination share it, except in a
    // rename, which must be paired.
    const bool paired = destinations.size() == entries.size() &&
                        ((m_flags & FOF_MULTIDESTFILES) || function == FO_RENAME);
    if (destinations.empty() || (destinations.size() != 1 && !paired))
      return ERROR_INVALID_PARAMETER;
    if (function == FO_RENAME && !paired)
      return ERROR_INVALID_PARAMETER;
    for (const std::u16string& destination : destinations)
      if (hasWildcard(destination))
        return ERROR_INVALID_PARAMETER;
  }
  // Every source is found before anything is done.
  std::vector<Source> sources(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Without wildcards each entry expands to exactly one item, which the front() call below
    // relies on.
    if (function == FO_RENAME && hasWildcard(entries[i]))
      return ERROR_INVALID_PARAMETER;
    if (const Outcome outcome = expand(entries[i], sources[i]))
      return static_cast<int>(outcome);
  }
  if (function == FO_DELETE) {
    std::vector<std::string> items;
    // Joined into one list so that the question is asked once with the total.
    for (const Source& source : sources)
      items.insert(items.end(), source.items.begin(), source.items.end());
    return static_cast<int>(remove(items));
  }
  const bool move = function != FO_COPY;
  const bool single = destinations.size() == 1 && entries.size() > 1;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const std::u16string& destination = destinations[single ? 0 : i];
    const std::string target = systemPathOf(trimmed(destination));
    const std::size_t slash = lastSeparator(destination);
    if (function == FO_RENAME) {
      // A bare new name stays in the source's folder.
      const std::string& item = sources[i].items.front();
      // Renaming "/a/x" to "y" gives "/a/y"; a new name with a separator is used as a path of its
      // own.
      const std::string renamed =
          slash == std::u16string::npos ? joined(folderOf(item), target) : target;
      if (const Outcome outcome = transfer(item, renamed, true))
        return static_cast<int>(outcome);
      continue;
    }
    // The destination is a folder to put items into if it exists as one, ends in a separator, is
    // shared by several sources or receives wildcard matches. Otherwise it is the item's new path:
    // copying "/a/x" to "/b/y" creates "y" in "/b".
    const bool intoFolder = isFolder(target) ||
                            (!destination.empty() && separator(destination.back())) || single ||
                            sources[i].pattern;
    const std::string folder = intoFolder ? target : folderOf(target);
    // A pattern without matches neither asks for nor creates a folder.
    if (!sources[i].items.empty())
      if (const Outcome outcome = makeFolder(folder))
        return static_cast<int>(outcome);
    for (const std::string& item : sources[i].items) {
      const std::string path = intoFolder ? joined(folder, fileNameOf(item)) : target;
      if (const Outcome outcome = transfer(item, path, move))
        return static_cast<int>(outcome);
    }
  }
  return 0;
}

} // namespace

// Returns 0 on success, also when single items were skipped; fAnyOperationsAborted tells the
// caller about those.
int SHFileOperationW(SHFILEOPSTRUCTW* operation) {
  if (!operation)
    return ERROR_INVALID_PARAMETER;
  return FileOperation(*operation).run();
}
