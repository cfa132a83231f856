/*
 * Resolves only the folder, so a file that is itself a link keeps its own name.
 */
#include "shown_name.hpp"

#include <filesystem>
#include <system_error>

#include "dos_path.hpp"

std::string PatchFileName(std::string_view dosName) {
  namespace fs = std::filesystem;
  const fs::path path = ResolveDosName(dosName);
  std::error_code error;
  const fs::path folder = fs::canonical(path.has_parent_path() ? path.parent_path() : fs::path("."), error);
  // An unresolvable folder leaves only a textual clean-up.
  if (error) return path.lexically_normal().string();
  const fs::path here = fs::current_path(error);
  if (error) return (folder / path.filename()).string();
  // From /w, /w/a/f gives a/f; /v/f gives ../v/f, so its absolute name is returned.
  const fs::path relative = (folder / path.filename()).lexically_relative(here);
  // Outside the working folder no relative name is one that patch takes.
  const bool inside = !relative.empty() && *relative.begin() != "..";
  return inside ? relative.string() : (folder / path.filename()).string();
}
