/*
 * Turns a name with either separator into a Linux path, left to right. Each part is looked up in
 * the folder path resolved so far, so a corrected folder carries into later lookups: with only
 * docs/a.txt on disk, DOCS\A.TXT becomes docs/ and then docs/a.txt. WrittenPath never looks at the
 * disk.
 */
#include "dos_path.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "upcase.hpp"

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  // A link is not followed, so a dangling one still counts as existing.
  return ::lstat(path.c_str(), &info) == 0;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return UpcaseChar(x) == UpcaseChar(y); });
}

// The entry of `folder` whose name equals `part` but for letter case; of
// several such entries the smallest name, so the choice does not depend on
// the order in which the folder lists them.
std::optional<std::string> FindCaseVariant(const std::string& folder, std::string_view part) {
  // A folder that cannot be opened gives no match, which leaves the part as typed.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    // Copied, because the next readdir may overwrite the entry that the view points into.
    if (SameIgnoringCase(name, part) && (!best || name < *best)) best = std::string(name);
  }
  return best;
}

}  // namespace

std::string ResolveDosName(std::string_view dosName) {
  std::string path;
  std::size_t start = 0;
  // At start == size a trailing separator still gets its empty last part, and the break below ends
  // the loop.
  while (start <= dosName.size()) {
    std::size_t end = dosName.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = dosName.size();
    const std::string_view part = dosName.substr(start, end - start);
    const std::string folder = path;
    if (!part.empty() && part != "." && part != "..") {
      std::string candidate = folder + std::string(part);
      if (!Exists(candidate)) {
        if (auto variant = FindCaseVariant(folder, part)) candidate = folder + *variant;
      }
      path = std::move(candidate);
    } else {
      path = folder + std::string(part);
    }
    if (end == dosName.size()) break;
    path.push_back('/');
    start = end + 1;
  }
  return path;
}

std::string WrittenPath(std::string_view dosName) {
  std::string path(dosName);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}
