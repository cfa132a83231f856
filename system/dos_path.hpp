#pragma once
// The programs name files the DOS way: '\' separates folders like '/', and
// letter case does not matter for a file that is read. ResolveDosName turns
// such a name into the Linux path to use, folder by folder: a part that
// exists exactly as written is kept; otherwise an existing entry whose name
// differs only in letter case is taken, and a name that matches nothing is
// kept as written.
//
// A file that is written is named as typed (WrittenPath): on Linux `Result.txt`
// beside `result.txt` is another user's file, not the one that was named.
// Only a file whose own rule says otherwise (the checker's error list)
// resolves its name to replace a case-variant.
#include <string>
#include <string_view>

std::string ResolveDosName(std::string_view dosName);

// The name with its '\' separators turned to '/', and nothing else changed.
std::string WrittenPath(std::string_view dosName);
