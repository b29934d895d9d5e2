/*
 * Loads the engine's shared objects on demand and finds symbols in them. engineModuleSymbol keeps
 * one handle per file name; on the first request openModule tries the folders from moduleFolders
 * in order and takes the first file that loads.
 */
#include "platform/win32/module/EngineModule.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace lumdex {
namespace {

std::string executableFolder() {
  std::string path(256, '\0');
  while (true) {
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0)
      return {};
    // readlink cuts a long path silently and adds no terminator, so a result that fills the buffer
    // may be incomplete. The buffer then doubles, from 256 to 512 and so on, and the link is read
    // again.
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::vector<std::string> moduleFolders() {
  std::vector<std::string> folders;
  const std::string programs = executableFolder();
  if (!programs.empty())
    folders.push_back(programs + "/../lib/lumdex");
#ifdef LUMDEX_MODULE_BUILD_DIR
  folders.push_back(LUMDEX_MODULE_BUILD_DIR);
#endif
#ifdef LUMDEX_MODULE_INSTALL_DIR
  folders.push_back(LUMDEX_MODULE_INSTALL_DIR);
#endif
  return folders;
}

void* openModule(const std::string& fileName) {
  std::string reasons;
  for (const std::string& folder : moduleFolders()) {
    const std::string path = folder + '/' + fileName;
    if (::access(path.c_str(), F_OK) != 0)
      continue;
    // RTLD_NOW makes unresolved symbols fail here, where the next folder can still be tried, and
    // not at a later call. RTLD_LOCAL keeps the module's symbols out of the lookup of other
    // libraries.
    if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
      return handle;
    const char* error = ::dlerror();
    reasons += "; ";
    reasons += error ? error : path;
  }
  std::fprintf(stderr, "lumdex: the module %s could not be loaded%s\n", fileName.c_str(),
               reasons.empty() ? " (not found)" : reasons.c_str());
  return nullptr;
}

} // namespace

void* engineModuleSymbol(const char* fileName, const char* symbol) {
  if (!fileName || !symbol)
    return nullptr;
  static std::mutex mutex;
  static std::map<std::string, void*> modules; // null: tried and failed
  void* handle = nullptr;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    const auto [slot, added] = modules.try_emplace(fileName, nullptr);
    // The module is opened under the lock, so threads asking for it at the same time wait for one
    // attempt. A failure stays stored as null, so it is neither retried nor reported again.
    if (added)
      slot->second = openModule(fileName);
    handle = slot->second;
  }
  return handle ? ::dlsym(handle, symbol) : nullptr;
}

} // namespace lumdex
