#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace TestSupport {

// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the object goes away.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Writes `bytes` to `file` exactly (binary), replacing what was there.
void WriteFileBytes(const std::filesystem::path& file, std::string_view bytes);

// The exact bytes of `file`, or nothing when it cannot be opened as a file.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file);

// Every path below `folder`, relative to it, sorted, one per line, folders
// with a trailing '/' (symbolic links are listed, not followed); for checking
// which files a run created or left.
std::string ListFolder(const std::filesystem::path& folder);

}  // namespace TestSupport
