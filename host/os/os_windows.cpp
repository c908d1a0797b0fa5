// host/os/os_windows.cpp - the host's operating-system layer on 64-bit Windows.
//
// Every call is the wide (W) form, with UTF-8 converted at this boundary: the
// rest of the host speaks UTF-8 only. Environment values are read with
// GetEnvironmentVariableW, which sees what _putenv_s and SetEnvironmentVariableW
// set; each value is kept in a cache whose texts are never freed, so a pointer
// handed out stays valid even after the variable changes. Locks are LockFileEx
// locks on a handle: they exclude other handles of this process too, and the
// system drops them when the process ends; a bounded wait polls with
// LOCKFILE_FAIL_IMMEDIATELY. Replacing a file is MoveFileExW with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, after FlushFileBuffers
// on the new file; a new file is CREATE_NEW with FILE_FLAG_OPEN_REPARSE_POINT,
// so that nothing in its place, a link included, is ever opened. A regular
// file is one on disk (GetFileType) that is no folder. A child process inherits only its three
// standard handles (a handle list), so that two children started at once by
// two threads keep none of each other's files open. Common Win32 errors come
// back as std::errc conditions, whichever standard library translates (or not)
// system errors.
#include "host/control/fault_points.h"
#include "host/os/os.h"

// Before <windows.h>: no rarely used headers, no min and max macros. Some
// standard libraries define NOMINMAX already.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>
// <windows.h> maps ReplaceFile to ReplaceFileW; ours is a function of its own.
#undef ReplaceFile

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace zynhost::os {

namespace {

std::error_code ErrorOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return std::make_error_code(std::errc::permission_denied);
    case ERROR_WRITE_PROTECT:
      return std::make_error_code(std::errc::read_only_file_system);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return std::make_error_code(std::errc::not_enough_memory);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::make_error_code(std::errc::no_space_on_device);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::make_error_code(std::errc::file_exists);
    case ERROR_INVALID_PARAMETER:
      return std::make_error_code(std::errc::invalid_argument);
    case ERROR_INVALID_HANDLE:
      return std::make_error_code(std::errc::bad_file_descriptor);
    default:
      return {static_cast<int>(code), std::system_category()};
  }
}

std::error_code LastError() { return ErrorOf(::GetLastError()); }

HANDLE HandleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t ValueOf(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int units =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
  return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                          nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), bytes,
                        nullptr, nullptr);
  return text;
}

// The variable's value, or false when it is not defined.
bool ReadVariable(const std::wstring& name, std::wstring* value) {
  DWORD size = ::GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  for (;;) {
    if (size == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
      value->clear();
      return true;
    }
    std::wstring buffer(size, L'\0');
    const DWORD got = ::GetEnvironmentVariableW(name.c_str(), buffer.data(), size);
    if (got == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
      value->clear();
      return true;
    }
    if (got < size) {  // fitted: got excludes the terminator
      buffer.resize(got);
      *value = std::move(buffer);
      return true;
    }
    size = got;  // grew meanwhile: got is the size now needed
  }
}

struct EnvironmentCache {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<std::string>, std::less<>> current;
  std::vector<std::unique_ptr<std::string>> retired;  // kept: callers may still hold them
};

EnvironmentCache& TheEnvironmentCache() {
  static auto* cache = new EnvironmentCache;  // never destroyed: lookups may come during exit
  return *cache;
}

// An argument quoted as the C runtime's command-line parser reads it back.
std::wstring QuotedArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  for (auto at = argument.begin();; ++at) {
    std::size_t backslashes = 0;
    while (at != argument.end() && *at == L'\\') {
      ++at;
      ++backslashes;
    }
    if (at == argument.end()) {
      quoted.append(backslashes * 2, L'\\');  // doubled before the closing quote
      break;
    }
    if (*at == L'"') {
      quoted.append(backslashes * 2 + 1, L'\\');
      quoted.push_back(L'"');
      continue;
    }
    quoted.append(backslashes, L'\\');
    quoted.push_back(*at);
  }
  quoted.push_back(L'"');
  return quoted;
}

// Environment names compare without regard to case on Windows.
struct NameLess {
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](wchar_t x, wchar_t y) { return std::towupper(x) < std::towupper(y); });
  }
};

// This process's environment block with `extra` set in it, sorted as
// CreateProcessW expects.
std::wstring EnvironmentBlock(const std::vector<EnvironmentEntry>& extra) {
  std::map<std::wstring, std::wstring, NameLess> variables;
  if (wchar_t* block = ::GetEnvironmentStringsW(); block != nullptr) {
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
      const std::wstring text(entry);
      // Entries such as "=C:=C:\\dir" keep the '=' that begins their name.
      const std::size_t equals = text.find(L'=', 1);
      if (equals == std::wstring::npos) continue;
      variables.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    ::FreeEnvironmentStringsW(block);
  }
  for (const EnvironmentEntry& entry : extra) {
    variables.insert_or_assign(WideFromUtf8(entry.name), WideFromUtf8(entry.value));
  }
  std::wstring result;
  for (const auto& [name, value] : variables) {
    result += name;
    result += L'=';
    result += value;
    result += L'\0';
  }
  result += L'\0';
  return result;
}

}  // namespace

const char* EnvironmentValue(const char* name) {
  if (name == nullptr) return nullptr;
  std::wstring value;
  if (!ReadVariable(WideFromUtf8(name), &value)) return nullptr;
  std::string text = Utf8FromWide(value);
  EnvironmentCache& cache = TheEnvironmentCache();
  const std::lock_guard<std::mutex> lock(cache.mutex);
  auto found = cache.current.find(std::string_view(name));
  if (found != cache.current.end()) {
    if (*found->second == text) return found->second->c_str();
    cache.retired.push_back(std::move(found->second));
    found->second = std::make_unique<std::string>(std::move(text));
    return found->second->c_str();
  }
  auto stored = std::make_unique<std::string>(std::move(text));
  const char* result = stored->c_str();
  cache.current.emplace(name, std::move(stored));
  return result;
}

std::filesystem::path DefaultSettingsFolder() {
  if (const char* appData = EnvironmentValue("APPDATA"); appData != nullptr && appData[0] != '\0') {
    return PathFromUtf8(appData) / "zynhost";
  }
  const char* profile = EnvironmentValue("USERPROFILE");
  if (profile == nullptr || profile[0] == '\0') return {};
  return PathFromUtf8(profile) / "AppData" / "Roaming" / "zynhost";
}

namespace {

// Reads from the handle until its end, or until more than `maxBytes` were
// read (then file_too_large); closes it.
std::error_code ReadAndClose(HANDLE file, std::uint64_t maxBytes, std::string* bytes) {
  std::string content;
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(file, &size) != 0 && size.QuadPart > 0 &&
      static_cast<std::uint64_t>(size.QuadPart) <= maxBytes) {
    content.reserve(static_cast<std::size_t>(size.QuadPart));
  }
  char chunk[1 << 16];
  for (;;) {
    DWORD got = 0;
    if (::ReadFile(file, chunk, sizeof chunk, &got, nullptr) == 0) {
      const std::error_code error = LastError();
      ::CloseHandle(file);
      return error;
    }
    if (got == 0) break;
    content.append(chunk, got);
    if (content.size() > maxBytes) {
      ::CloseHandle(file);
      return std::make_error_code(std::errc::file_too_large);
    }
  }
  ::CloseHandle(file);
  *bytes = std::move(content);
  return {};
}

}  // namespace

std::error_code ReadFile(const std::filesystem::path& path, std::string* bytes) {
  // Sharing delete too, so that a save may replace the file while it is read.
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  return ReadAndClose(file, UINT64_MAX, bytes);
}

std::error_code ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                                std::string* bytes) {
  // Backup semantics open a folder too, so that it is told apart from a
  // file that cannot be opened.
  const HANDLE file = ::CreateFileW(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_CANT_RESOLVE_FILENAME) return std::make_error_code(std::errc::not_supported);
    // A link whose target is missing is there, but is no file to read.
    if ((code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) &&
        ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
      return std::make_error_code(std::errc::not_supported);
    }
    return ErrorOf(code);
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileType(file) != FILE_TYPE_DISK ||
      ::GetFileInformationByHandle(file, &information) == 0 ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::CloseHandle(file);
    return std::make_error_code(std::errc::not_supported);
  }
  const std::uint64_t size =
      (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  if (size > maxBytes) {
    ::CloseHandle(file);
    return std::make_error_code(std::errc::file_too_large);
  }
  return ReadAndClose(file, maxBytes, bytes);
}

// Large pages on Windows need the lock-memory privilege and are never
// swapped out: not for a settings file.
void AdviseLargePages(void* start, std::size_t bytes) {
  (void)start;
  (void)bytes;
}

void* AllocateTableMemory(std::size_t bytes) { return ::operator new(bytes); }

void FreeTableMemory(void* start, std::size_t bytes) noexcept {
  (void)bytes;
  ::operator delete(start);
}

std::size_t TableMemoryMappedApart() { return 0; }

bool FileNameFits(std::string_view name) { return WideFromUtf8(name).size() <= 255; }

std::error_code CreateFolders(const std::filesystem::path& folder) {
  // The missing folders, deepest first, up to the first one that exists.
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path at = folder; !at.empty(); at = at.parent_path()) {
    const DWORD attributes = ::GetFileAttributesW(at.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return std::make_error_code(std::errc::not_a_directory);
      }
      break;
    }
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  std::reverse(missing.begin(), missing.end());  // the outermost first
  for (const std::filesystem::path& at : missing) {
    if (::CreateDirectoryW(at.c_str(), nullptr) != 0) continue;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return LastError();
  }
  return {};
}

std::error_code CreateNewFolder(const std::filesystem::path& folder) {
  if (::CreateDirectoryW(folder.c_str(), nullptr) != 0) return {};
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    return std::make_error_code(std::errc::file_exists);
  }
  return LastError();
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, kNoHandle);
  }
  return *this;
}

std::error_code OutputFile::Create(const std::filesystem::path& path) {
  Close();
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  handle_ = ValueOf(file);
  return {};
}

std::error_code OutputFile::CreateNew(const std::filesystem::path& path) {
  Close();
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE | READ_CONTROL | WRITE_DAC,
                                    FILE_SHARE_READ, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  handle_ = ValueOf(file);
  return {};
}

std::error_code OutputFile::TakePermissionsOf(const std::filesystem::path& model) {
  if (!IsOpen()) return std::make_error_code(std::errc::bad_file_descriptor);
  const DWORD attributes = ::GetFileAttributesW(model.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
    return ErrorOf(code);
  }
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  FILE_BASIC_INFO information{};  // zero times: left as they are
  information.FileAttributes =
      (attributes & kKept) != 0 ? attributes & kKept : FILE_ATTRIBUTE_NORMAL;
  if (::SetFileInformationByHandle(HandleOf(handle_), FileBasicInfo, &information,
                                   sizeof information) == 0) {
    return LastError();
  }
  return {};
}

// The owner of a security descriptor can be set only with a privilege that
// few processes hold: the new file keeps the saver as its owner, and the
// access the old file granted comes with its access control list.
std::error_code OutputFile::TakeOwnerOf(const std::filesystem::path& /*model*/) {
  if (!IsOpen()) return std::make_error_code(std::errc::bad_file_descriptor);
  return {};
}

std::error_code OutputFile::TakeExtendedAttributesOf(const std::filesystem::path& model,
                                                     std::string* what) {
  if (!IsOpen()) return std::make_error_code(std::errc::bad_file_descriptor);
  *what = "the security descriptor";
  constexpr SECURITY_INFORMATION kCarried = DACL_SECURITY_INFORMATION;
  DWORD size = 0;
  if (::GetFileSecurityW(model.c_str(), kCarried, nullptr, 0, &size) == 0) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
      what->clear();
      return {};
    }
    if (code != ERROR_INSUFFICIENT_BUFFER) return ErrorOf(code);
  }
  std::vector<unsigned char> descriptor(size);
  if (::GetFileSecurityW(model.c_str(), kCarried, descriptor.data(), size, &size) == 0) {
    return LastError();
  }
  if (InjectedResult("os::OutputFile::TakeExtendedAttributesOf")) {
    return std::make_error_code(std::errc::not_supported);
  }
  if (::SetKernelObjectSecurity(HandleOf(handle_), kCarried, descriptor.data()) == 0) {
    return LastError();
  }
  what->clear();
  return {};
}

std::error_code OutputFile::Write(std::string_view bytes) {
  if (!IsOpen()) return std::make_error_code(std::errc::bad_file_descriptor);
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
    DWORD written = 0;
    if (::WriteFile(HandleOf(handle_), bytes.data(), chunk, &written, nullptr) == 0) {
      return LastError();
    }
    bytes.remove_prefix(written);
  }
  return {};
}

std::error_code OutputFile::Flush() {
  if (!IsOpen()) return std::make_error_code(std::errc::bad_file_descriptor);
  // A fault point, so that a test can tell that a save flushes what it wrote:
  // an injected result fails the flush as the disk would.
  if (InjectedResult("os::OutputFile::Flush")) return std::make_error_code(std::errc::io_error);
  if (::FlushFileBuffers(HandleOf(handle_)) == 0) return LastError();
  return {};
}

std::error_code OutputFile::Close() {
  if (!IsOpen()) return {};
  if (::CloseHandle(HandleOf(std::exchange(handle_, kNoHandle))) == 0) return LastError();
  return {};
}

std::error_code ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  return RenameFile(from, to);
}

std::error_code FlushFolder(const std::filesystem::path& /*folder*/) { return {}; }

std::error_code RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  // A scanner or indexer may hold the target for a moment: a few short retries.
  constexpr int kAttempts = 5;
  for (int attempt = 1;; ++attempt) {
    if (::MoveFileExW(from.c_str(), to.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
      return {};
    }
    const DWORD code = ::GetLastError();
    if (attempt == kAttempts || (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION)) {
      return ErrorOf(code);
    }
    ::Sleep(10);
  }
}

std::error_code RemoveFile(const std::filesystem::path& path) {
  if (::DeleteFileW(path.c_str()) != 0) return {};
  const DWORD code = ::GetLastError();
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
  return ErrorOf(code);
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = std::exchange(other.handle_, kNoHandle);
  }
  return *this;
}

std::error_code FileLock::Acquire(const std::filesystem::path& path,
                                  std::chrono::milliseconds timeout) {
  Release();
  const HANDLE file =
      ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  const bool forever = timeout == std::chrono::milliseconds::max();
  const auto start = std::chrono::steady_clock::now();
  std::chrono::microseconds pause(200);
  for (;;) {
    OVERLAPPED whole{};
    // The whole file, however long.
    const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (forever ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    if (::LockFileEx(file, flags, 0, MAXDWORD, MAXDWORD, &whole) != 0) break;
    const DWORD code = ::GetLastError();
    if (forever || code != ERROR_LOCK_VIOLATION) {
      ::CloseHandle(file);
      return ErrorOf(code);
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    if (waited >= timeout) {
      ::CloseHandle(file);
      return std::make_error_code(std::errc::timed_out);
    }
    std::this_thread::sleep_for(std::min<std::chrono::microseconds>(pause, timeout - waited));
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
  }
  handle_ = ValueOf(file);
  return {};
}

void FileLock::Release() {
  if (!IsHeld()) return;
  const HANDLE file = HandleOf(std::exchange(handle_, kNoHandle));
  OVERLAPPED whole{};
  ::UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
  ::CloseHandle(file);
}

std::uint64_t CurrentProcessId() { return ::GetCurrentProcessId(); }

bool ProcessMayBeRunning(std::uint64_t id) {
  if (id == 0 || id > 0xFFFFFFFFU) return false;
  const HANDLE process =
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool running = ::GetExitCodeProcess(process, &code) == 0 || code == STILL_ACTIVE;
  ::CloseHandle(process);
  return running;
}

std::filesystem::path ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (got == 0) return {};
    if (got < buffer.size()) {
      buffer.resize(got);
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);  // truncated: try a larger buffer
  }
}

std::error_code SetEnvironmentValue(const char* name, const char* value) {
  if (name == nullptr) return std::make_error_code(std::errc::invalid_argument);
  // Through the C runtime, which keeps its copy (getenv) and the system's
  // (GetEnvironmentVariableW) in step.
  const errno_t failed =
      ::_wputenv_s(WideFromUtf8(name).c_str(), WideFromUtf8(value == nullptr ? "" : value).c_str());
  if (failed != 0) return {failed, std::generic_category()};
  return {};
}

bool Is(const std::error_code& error, std::errc condition) { return error == condition; }

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) {
    if (argv == nullptr || argc <= 0) return {};
    return {argv, argv + argc};
  }
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

std::FILE* OpenForAppend(const std::filesystem::path& path) {
  return ::_wfopen(path.c_str(), L"ab");
}

std::filesystem::path NullDevice() { return L"NUL"; }

namespace {

// A handle closed when the holder dies.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  HANDLE* Receive() { return &handle_; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// Opens `path` as an inheritable handle for a child's standard stream.
std::error_code OpenStandardFile(const std::filesystem::path& path, bool forOutput,
                                 OwnedHandle* handle) {
  SECURITY_ATTRIBUTES inheritable{};
  inheritable.nLength = sizeof inheritable;
  inheritable.bInheritHandle = TRUE;
  *handle->Receive() =
      ::CreateFileW(path.c_str(), forOutput ? GENERIC_WRITE : GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable,
                    forOutput ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle->Get() == INVALID_HANDLE_VALUE) return LastError();
  return {};
}

// The list of handles a child inherits: only its standard ones, so that a
// child started at the same time by another thread keeps none of them open.
class InheritedHandles {
 public:
  InheritedHandles(const InheritedHandles&) = delete;
  InheritedHandles& operator=(const InheritedHandles&) = delete;
  explicit InheritedHandles(const HANDLE (&standard)[3]) {
    for (const HANDLE handle : standard) {
      if (handle == nullptr || handle == INVALID_HANDLE_VALUE) continue;
      if (std::find(handles_.begin(), handles_.end(), handle) != handles_.end()) continue;
      handles_.push_back(handle);
    }
  }
  ~InheritedHandles() {
    if (list_ != nullptr) ::DeleteProcThreadAttributeList(list_);
  }

  // Fills `startup` with the list; false when the system cannot make one.
  bool Attach(STARTUPINFOEXW* startup) {
    if (handles_.empty()) return true;
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (size == 0 || ::InitializeProcThreadAttributeList(list, 1, 0, &size) == 0) return false;
    list_ = list;
    if (::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                    handles_.size() * sizeof(HANDLE), nullptr, nullptr) == 0) {
      return false;
    }
    startup->lpAttributeList = list_;
    return true;
  }
  bool Empty() const { return handles_.empty(); }

 private:
  std::vector<HANDLE> handles_;
  std::vector<unsigned char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

std::error_code RunProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments,
                           const std::vector<EnvironmentEntry>& extraEnvironment,
                           const StandardStreams& streams, int* exitStatus) {
  if (exitStatus == nullptr) return std::make_error_code(std::errc::invalid_argument);

  std::wstring commandLine = QuotedArgument(program.wstring());
  for (const std::string& argument : arguments) {
    commandLine += L' ';
    commandLine += QuotedArgument(WideFromUtf8(argument));
  }
  std::wstring environment = EnvironmentBlock(extraEnvironment);

  // Each standard stream of the child: the file `streams` names, opened
  // inheritable, or this process's own handle, made inheritable.
  const std::filesystem::path* files[] = {&streams.input, &streams.output, &streams.error};
  const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  OwnedHandle opened[3];
  HANDLE standard[3] = {};
  for (int i = 0; i < 3; ++i) {
    if (!files[i]->empty()) {
      if (const std::error_code error = OpenStandardFile(*files[i], i > 0, &opened[i])) {
        return error;
      }
      standard[i] = opened[i].Get();
      continue;
    }
    standard[i] = ::GetStdHandle(which[i]);
    if (standard[i] != nullptr && standard[i] != INVALID_HANDLE_VALUE) {
      ::SetHandleInformation(standard[i], HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
  }

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = standard[0];
  startup.StartupInfo.hStdOutput = standard[1];
  startup.StartupInfo.hStdError = standard[2];
  InheritedHandles inherited(standard);
  if (!inherited.Attach(&startup)) return LastError();

  PROCESS_INFORMATION process{};
  if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                       inherited.Empty() ? FALSE : TRUE,
                       CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT,
                       environment.data(), nullptr, &startup.StartupInfo, &process) == 0) {
    return LastError();
  }
  ::CloseHandle(process.hThread);
  std::error_code error;
  DWORD code = 0;
  if (::WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      ::GetExitCodeProcess(process.hProcess, &code) == 0) {
    error = LastError();
  }
  ::CloseHandle(process.hProcess);
  if (error) return error;
  *exitStatus = static_cast<int>(code);
  return {};
}

}  // namespace zynhost::os
